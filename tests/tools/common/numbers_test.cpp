// Whole-text number parsing for options and values.
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace tcudv::common {
namespace {

// The bounds -32768 and 65535 are inclusive: each end parses, and one past either end gives
// nullopt. A lone sign, a blank on either side, a fraction, hex, a doubled sign and a digit string
// beyond int64 are all refused.
TEST(Numbers, IntegersMustBeWholeAndInRange) {
  struct Case {
    const char* text;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {"0", 0},      {"-32768", -32768}, {"65535", 65535}, {"+7", 7},
      {"65536", {}}, {"-32769", {}},     {"", {}},         {"+", {}},
      {"12a", {}},   {" 12", {}},        {"12 ", {}},      {"1.0", {}},
      {"0x10", {}},  {"+-1", {}},        {"--1", {}},      {"99999999999999999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInteger(c.text, -32768, 65535), c.expected);
  }
}

// Unlike ParseInteger, a plus sign is refused here too, while leading zeros pass ("007" gives 7).
// The UINT64_MAX rows check that 2^64 - 1 parses and that one more is refused rather than
// wrapping.
TEST(Numbers, UnsignedTakesDigitsOnlyUpToItsLimit) {
  struct Case {
    const char* text;
    uint64_t max;
    std::optional<uint64_t> expected;
  };
  const Case cases[] = {
      {"0", 8, 0},
      {"8", 8, 8},
      {"9", 8, {}},
      {"007", 8, 7},
      {"60000", 60000, 60000},
      {"60001", 60000, {}},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, {}},
      {"99999999999999999999", UINT64_MAX, {}},
      {"", 8, {}},
      {"+1", 8, {}},
      {"-1", 8, {}},
      {" 1", 8, {}},
      {"1 ", 8, {}},
      {"1.0", 8, {}},
      {"0x1", 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseUnsigned(c.text, c.max), c.expected);
  }
}

// "1e39" lies past the largest finite float (about 3.4e38), so it is refused like nan and inf. An
// exponent and a bare leading point parse; a comma as the decimal mark does not.
TEST(Numbers, FloatsMustBeFiniteAndWhole) {
  struct Case {
    const char* text;
    std::optional<float> expected;
  };
  const Case cases[] = {
      {"150", 150.0f}, {"-12.35", -12.35f}, {"+0.5", 0.5f}, {"1e2", 100.0f}, {".5", 0.5f},
      {"", {}},        {"abc", {}},         {"1.5x", {}},   {"nan", {}},     {"inf", {}},
      {"-inf", {}},    {"1e39", {}},        {"1,5", {}},    {" 1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFiniteFloat(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tcudv::common
