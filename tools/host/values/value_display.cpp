/*
 * Turns a gate's value cell into text by its data type letter; other types show "-".
 */
#include "values/value_display.h"

#include <charconv>
#include <cmath>

#include "ldi.h"

namespace tcudv::host {

std::string FormatFloat(float value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  char text[64];
  // Fixed notation with no precision gives the shortest text that reads back as the same float, as
  // "150" for 150.0f, to which ".0" is then added.
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc()) return "?";
  std::string shown(text, end);
  if (shown.find('.') == std::string::npos) shown += ".0";
  return shown;
}

std::string DisplayValue(uint32_t type, const ValueCell& cell) {
  switch (type) {
    case LDI_TYPE_FLOAT:
      return FormatFloat(LoadFloat(cell));
    case LDI_TYPE_WORD:
      // Read as signed, 0xFFFB shows as -5.
      return std::to_string(static_cast<int16_t>(LoadWord(cell)));
    default:
      return "-";
  }
}

}  // namespace tcudv::host
