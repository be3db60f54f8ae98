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

bool ParseReplyNumber(const char* reply, ReplyNumber* number) {
  const char* at = reply;
  const bool negative = *at == '-';
  if (*at != ' ' && !negative) return false;
  ++at;
  if (!negative) {
    while (*at == ' ') ++at;
  }
  const char* const digits = at;
  bool point = false;
  bool digit = false;
  for (;; ++at) {
    if (IsDigit(*at)) {
      digit = true;
    } else if (*at == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return false;
  const char* const end = at;
  while (*at == ' ') ++at;
  if (at[0] == '\r' && at[1] == '\n') at += 2;
  if (*at != '\0') return false;
  *number = ReplyNumber{negative, digits, static_cast<size_t>(end - digits)};
  return true;
}

bool ReplyFloat(const ReplyNumber& number, float* value) {
  float magnitude = 0;
  const char* const end = number.digits + number.length;
  const auto [stop, error] =
      std::from_chars(number.digits, end, magnitude, std::chars_format::fixed);
  if (error != std::errc() || stop != end || !std::isfinite(magnitude)) return false;
  *value = number.negative ? -magnitude : magnitude;
  return true;
}

bool ReplyWord(const ReplyNumber& number, uint32_t* word) {
  uint64_t magnitude = 0;
  for (size_t i = 0; i < number.length && IsDigit(number.digits[i]); ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(number.digits[i] - '0');
    if (magnitude > UINT32_MAX) return false;
  }
  const auto value = static_cast<uint32_t>(magnitude);
  *word = number.negative ? 0u - value : value;
  return true;
}

}  // namespace tcudv
