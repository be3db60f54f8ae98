// A write's value text, checked against what the driver can put on the line
// for the gate, and put into a value cell.
#ifndef TCUDV_HOST_VALUE_INPUT_H
#define TCUDV_HOST_VALUE_INPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/host_value_cell.h"

namespace tcudv::host {

// What the driver makes of a gate's value: a change-value text of 4 digits
// with `decimals` of them after the point, or a control value of 1 digit.
struct ValueRule {
  uint32_t type = 0;  // the data type letter
  unsigned decimals = 0;
  bool control = false;
};

// The value's digits as the driver rounds them (half away from zero) at decimals.
int64_t RoundedDigits(double value, unsigned decimals);

// The digits as the value they stand for at decimals: 150, 1.235, -0.5.
std::string DigitsText(int64_t digits, unsigned decimals);

// A number as typed, at decimals: its digits rounded half away from zero on
// the text itself, not on the float it would make (1.55 at 1 decimal is 16,
// though the float nearest 1.55 lies below it), and whether nothing was rounded off.
struct TypedDigits {
  int64_t digits = 0;
  bool exact = true;
};
// None when text is not a finite number (as 150, -12.5, +0.5 or 1e2).
std::optional<TypedDigits> DigitsTyped(std::string_view text, unsigned decimals);

// What a float gate at decimals puts on the line for the number typed, as
// DigitsText writes it, and whether that is the number itself (150.4 at 0
// decimals is not).
struct SentFloat {
  std::string text;
  bool asGiven = true;
};
SentFloat SentFloatOf(std::string_view typed, unsigned decimals);

// Fills cell: a float gate takes a finite number, a word gate a whole number,
// each only when it fits 4 digits at the gate's decimals (-9999..9999 at 0,
// -999.9..999.9 at 1, ...); a control gate takes 1 or 2; a bit gate any text
// but none (its write sends a command without a value). A float goes into the
// cell as the typed number rounded to the gate's decimals, so that the
// driver's rounding of the float gives back those digits. Returns an empty text when the
// value is taken, else what is wrong with it.
std::string EncodeWriteValue(const ValueRule& rule, std::string_view text, ValueCell& cell);

// "-9999..9999", "-999.9..999.9": the range a gate with decimals takes.
std::string RangeText(unsigned decimals);

}  // namespace tcudv::host

#endif
