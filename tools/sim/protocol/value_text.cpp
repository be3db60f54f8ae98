/*
 * Checks and reads the decimal texts found in frames and options. SpellsDecimal only checks the
 * shape and sets no size limit, while ParseMilli also converts to thousandths and rejects
 * magnitudes above kMaxMilli.
 */
#include "sim/protocol/value_text.h"

namespace tcudv::sim {

bool SpellsDecimal(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Needs at least one digit in all: "5." and ".5" pass, while "." and "+" fail.
  return digits(whole) && digits(fraction) && whole.size() + fraction.size() > 0;
}

std::optional<int64_t> ParseMilli(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int64_t milli = 0;
  int digits = 0;
  bool point = false;
  int decimals = 0;
  bool roundUp = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    const int digit = c - '0';
    if (!point) {
      milli = milli * 10 + digit * 1000;
      // Checking after each integer digit stops a long integer part before int64 could overflow.
      if (milli > kMaxMilli) return std::nullopt;
    } else if (decimals < 3) {
      static constexpr int kPlace[3] = {100, 10, 1};
      milli += digit * kPlace[decimals++];
    } else if (decimals++ == 3) {
      roundUp = digit >= 5;
    }
  }
  if (digits == 0) return std::nullopt;
  if (roundUp) ++milli;
  // Rounding up can push 999999.9995 past the limit, hence this second check.
  if (milli > kMaxMilli) return std::nullopt;
  return negative ? -milli : milli;
}

}  // namespace tcudv::sim
