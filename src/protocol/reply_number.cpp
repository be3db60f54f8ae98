/*
 * Reads a controller's reply number the same way in every locale: ParseReplyNumber checks the
 * whole text and keeps its sign and a view of its digits, which ReplyFloat or ReplyWord then turn
 * into a value.
 */
#include "protocol/reply_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tcudv {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool ParseReplyNumber(const char* text, size_t length, ReplyNumber* number) {
  const char* at = text;
  const char* const end = text + length;
  // An empty text, or one that starts with anything but a blank or '-', has no sign place.
  if (at == end || (*at != ' ' && *at != '-')) return false;
  bool negative = *at == '-';
  ++at;
  if (!negative) {
    while (at != end && *at == ' ') ++at;
    // Controllers that right-align their values put the blanks before the sign.
    if (at != end && *at == '-') {
      negative = true;
      ++at;
    }
  }
  const char* const digits = at;
  bool point = false;
  bool digit = false;
  for (; at != end; ++at) {
    if (IsDigit(*at)) {
      digit = true;
    } else if (*at == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return false;
  const char* const digitsEnd = at;
  while (at != end && *at == ' ') ++at;
  // Anything left after the trailing blanks, such as a second point or a letter, rejects the whole
  // text.
  if (at != end) return false;
  *number = ReplyNumber{negative, digits, static_cast<size_t>(digitsEnd - digits)};
  return true;
}

bool ReplyFloat(const ReplyNumber& number, float* value) {
  float magnitude = 0;
  const char* const end = number.digits + number.length;
  const auto [stop, error] =
      std::from_chars(number.digits, end, magnitude, std::chars_format::fixed);
  // A value past the float range fails here through the error code.
  if (error != std::errc() || stop != end || !std::isfinite(magnitude)) return false;
  *value = number.negative ? -magnitude : magnitude;
  return true;
}

bool ReplyWord(const ReplyNumber& number, uint32_t* word) {
  uint64_t magnitude = 0;
  // The loop stops at the point, so the fraction is dropped: "12.7" gives 12.
  for (size_t i = 0; i < number.length && IsDigit(number.digits[i]); ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(number.digits[i] - '0');
    if (magnitude > UINT32_MAX) return false;
  }
  const auto value = static_cast<uint32_t>(magnitude);
  *word = number.negative ? 0u - value : value;
  return true;
}

}  // namespace tcudv
