/*
 * Parses numbers typed on a command line: signed integers within a range, unsigned ones up to a
 * maximum, and finite floats. Each accepts only text that is a number from start to end.
 */
#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tcudv::common {
namespace {

// from_chars takes no plus sign; a user may well type one.
std::string_view WithoutPlus(std::string_view text) {
  // A single leading plus is dropped only when more follows that is no sign, so "+", "+-1" and
  // "++1" keep it and then fail.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  text = WithoutPlus(text);
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, 10);
  // The whole text must be read: "12a" stops early and is refused.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<uint64_t> ParseUnsigned(std::string_view text, uint64_t max) {
  if (text.empty()) return std::nullopt;
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // The check comes before the multiply, so number * 10 + digit never passes max. With max 99,
    // "100" fails at its last digit, because 10 > (99 - 0) / 10 = 9.
    if (digit > max || number > (max - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

std::optional<float> ParseFiniteFloat(std::string_view text) {
  text = WithoutPlus(text);
  float value = 0;
  const char* end = text.data() + text.size();
  // from_chars reads "inf" and "nan", and isfinite refuses both.
  auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || error != std::errc() || at != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace tcudv::common
