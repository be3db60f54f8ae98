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

SentFloat SentFloatOf(float value, unsigned decimals) {
  const int64_t digits = RoundedDigits(value, decimals);
  SentFloat sent;
  sent.text = DigitsText(digits, decimals);
  // Compared as floats: the value given is a float in the cell too.
  sent.asGiven =
      static_cast<float>(static_cast<double>(digits) / std::pow(10.0, decimals)) == value;
  return sent;
}

std::string RangeText(unsigned decimals) {
  return "-" + Limit(decimals) + ".." + Limit(decimals);
}

std::string EncodeWriteValue(const ValueRule& rule, std::string_view text, ValueCell& cell) {
  cell = ValueCell{};
  if (rule.type == LDI_TYPE_BIT) return {};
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
      std::optional<float> value = common::ParseFiniteFloat(text);
      if (!value) return "a float gate takes a number, as 150 or -12.5";
      if (std::llabs(RoundedDigits(*value, rule.decimals)) > kMaxDigits) {
        return TooWide(rule.decimals);
      }
      StoreFloat(cell, *value);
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
