#include "values/value_input.h"

#include <cmath>

#include "common/numbers.h"
#include "ldi.h"

namespace tcudv::host {
namespace {

constexpr int64_t kMaxDigits = 9999;  // four digits, whatever the decimals

std::string Limit(unsigned decimals) {
  std::string digits = std::to_string(kMaxDigits);
  if (decimals > 0) digits.insert(digits.size() - decimals, ".");
  if (digits[0] == '.') digits.insert(0, "0");
  return digits;
}

std::string TooWide(unsigned decimals) {
  return "does not fit in 4 digits (" + RangeText(decimals) + " at " + std::to_string(decimals) +
         (decimals == 1 ? " decimal" : " decimals") + ")";
}

}  // namespace

int64_t RoundedDigits(double value, unsigned decimals) {
  const double scaled = value * std::pow(10.0, decimals);
  // Far beyond any four digits; kept away from the integer's limits.
  if (std::fabs(scaled) > 1e15) return scaled < 0 ? -1000000000000000 : 1000000000000000;
  return static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

std::string DigitsText(int64_t digits, unsigned decimals) {
  std::string text = std::to_string(digits < 0 ? -digits : digits);
  if (decimals > 0) {
    if (text.size() <= decimals) text.insert(0, decimals + 1 - text.size(), '0');
    text.insert(text.size() - decimals, ".");
  }
  return digits < 0 ? "-" + text : text;
}

std::optional<TypedDigits> DigitsTyped(std::string_view text, unsigned decimals) {
  // The grammar is the float parser's; what it takes is read again here digit by digit.
  if (!common::ParseFiniteFloat(text)) return std::nullopt;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  std::string mantissa;
  int64_t point = -1;  // how many of the mantissa's digits stand before the point
  size_t at = 0;
  for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
    if (text[at] == '.') {
      point = static_cast<int64_t>(mantissa.size());
    } else {
      mantissa += text[at];
    }
  }
  if (point < 0) point = static_cast<int64_t>(mantissa.size());
  if (at < text.size()) {
    // Far beyond any four digits either way; saturated so that it cannot overflow.
    constexpr int64_t kFar = 100000;
    std::string_view exponent = text.substr(at + 1);
    const bool down = exponent[0] == '-';  // the float parser saw a digit after the 'e'
    if (exponent[0] == '-' || exponent[0] == '+') exponent.remove_prefix(1);
    const uint64_t size = common::ParseUnsigned(exponent, kFar).value_or(kFar);
    point += (down ? -1 : 1) * static_cast<int64_t>(size);
  }
  point += decimals;
  const size_t significant = mantissa.find_first_not_of('0');
  if (significant == std::string::npos) return TypedDigits{};
  mantissa.erase(0, significant);
  point -= static_cast<int64_t>(significant);

  TypedDigits typed;
  // Beyond any four digits; kept away from the integer's limits.
  constexpr int64_t kMaxPlaces = 15;
  if (point > kMaxPlaces) {
    typed.digits = 1000000000000000;
  } else {
    const size_t kept = point > 0 ? static_cast<size_t>(point) : 0;
    for (size_t i = 0; i < kept; ++i) {
      typed.digits = typed.digits * 10 + (i < mantissa.size() ? mantissa[i] - '0' : 0);
    }
    const std::string_view dropped =
        kept < mantissa.size() ? std::string_view(mantissa).substr(kept) : std::string_view();
    typed.exact = dropped.find_first_not_of('0') == std::string_view::npos;
    // A dropped part that begins with a digit 5 or above is half or more: away from zero.
    if (point >= 0 && !dropped.empty() && dropped[0] >= '5') ++typed.digits;
  }
  if (negative) typed.digits = -typed.digits;
  return typed;
}

SentFloat SentFloatOf(std::string_view typed, unsigned decimals) {
  const TypedDigits digits = DigitsTyped(typed, decimals).value_or(TypedDigits{});
  return SentFloat{DigitsText(digits.digits, decimals), digits.exact};
}

std::string RangeText(unsigned decimals) {
  return "-" + Limit(decimals) + ".." + Limit(decimals);
}

std::string EncodeWriteValue(const ValueRule& rule, std::string_view text, ValueCell& cell) {
  cell = ValueCell{};
  if (rule.type == LDI_TYPE_BIT) {
    // Though a reset sends no value, an empty one is more likely a slip than a reset.
    if (text.empty()) return "a reset takes a value, which it does not send, as 07A1R=1";
    return {};
  }
  if (rule.control) {
    std::optional<int64_t> value = common::ParseInteger(text, 1, 2);
    if (!value) return "a control gate takes 1 or 2";
    if (rule.type == LDI_TYPE_FLOAT) {
      StoreFloat(cell, static_cast<float>(*value));
    } else {
      StoreWord(cell, static_cast<uint16_t>(*value));
    }
    return {};
  }
  switch (rule.type) {
    case LDI_TYPE_FLOAT: {
      const std::optional<TypedDigits> typed = DigitsTyped(text, rule.decimals);
      if (!typed) return "a float gate takes a number, as 150 or -12.5";
      if (std::llabs(typed->digits) > kMaxDigits) return TooWide(rule.decimals);
      // Four digits over a power of ten: the nearest float is far closer to
      // them than the half digit the driver's rounding forgives.
      StoreFloat(cell, static_cast<float>(static_cast<double>(typed->digits) /
                                          std::pow(10.0, rule.decimals)));
      return {};
    }
    case LDI_TYPE_WORD: {
      std::optional<int64_t> value = common::ParseInteger(text, INT64_MIN + 1, INT64_MAX);
      if (!value) return "a word gate takes a whole number, as 25 or -5";
      if (std::llabs(*value) > kMaxDigits) return TooWide(0);
      StoreWord(cell, static_cast<uint16_t>(*value & 0xFFFF));
      return {};
    }
    default:
      return "the driver gave this gate a data type the tool does not know";
  }
}

}  // namespace tcudv::host
