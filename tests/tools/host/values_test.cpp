// Value cells: what a write puts in them and how a read's value is shown.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "ldi.h"
#include "values/host_value_cell.h"
#include "values/value_display.h"
#include "values/value_input.h"

namespace tcudv::host {
namespace {

// Gives the cell's bytes 0 to 3 as an array, so that a whole cell can be checked against the
// expected bytes in one EXPECT_EQ.
std::array<unsigned char, 4> Bytes(const ValueCell& cell) {
  return {cell.bytes[0], cell.bytes[1], cell.bytes[2], cell.bytes[3]};
}

// Gives the float's four bytes in this machine's memory order, the order memcpy puts them in, so
// the float cases need no hand-written bytes.
std::array<unsigned char, 4> FloatBytes(float value) {
  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Rules are built in field order: type, decimals, then whether the gate is a control gate;
// kControl is a word gate with that flag set.
constexpr ValueRule kFloat{LDI_TYPE_FLOAT, 0, false};
constexpr ValueRule kWord{LDI_TYPE_WORD, 0, false};
constexpr ValueRule kBit{LDI_TYPE_BIT, 0, false};
constexpr ValueRule kControl{LDI_TYPE_WORD, 0, true};

ValueRule FloatAt(unsigned decimals) {
  return {LDI_TYPE_FLOAT, decimals, false};
}

// Labels a case as the type taken as one char, a slash, the decimals, "/control" for a control
// gate, then the typed text, so a failing case can be told apart.
std::string Describe(const ValueRule& rule, const char* text) {
  return std::string(1, static_cast<char>(rule.type)) + "/" + std::to_string(rule.decimals) +
         (rule.control ? "/control " : " ") + text;
}

TEST(WriteValue, EachTypeTakesItsOwnKindOfNumber) {
  struct Case {
    ValueRule rule;
    const char* text;
    std::array<unsigned char, 4> bytes;
  };
  // Words go to bytes 2 and 3, little-endian; bytes 0 and 1 stay 0.
  const Case cases[] = {
      {kFloat, "150", FloatBytes(150.0f)},
      // A float goes in at the gate's decimals, rounded on the digits typed.
      {kFloat, "-12.35", FloatBytes(-12.0f)},
      {kFloat, "0", FloatBytes(0.0f)},
      {kFloat, "9999.4", FloatBytes(9999.0f)},
      {kFloat, "-9999", FloatBytes(-9999.0f)},
      {FloatAt(1), "999.94", FloatBytes(999.9f)},
      {FloatAt(1), "1.55", FloatBytes(1.6f)},
      {FloatAt(3), "-9.999", FloatBytes(-9.999f)},
      {kWord, "25", {0, 0, 0x19, 0x00}},
      {kWord, "-5", {0, 0, 0xFB, 0xFF}},
      {kWord, "9999", {0, 0, 0x0F, 0x27}},
      {kWord, "-9999", {0, 0, 0xF1, 0xD8}},
      {kControl, "2", {0, 0, 0x02, 0x00}},
      {kBit, "anything", {0, 0, 0, 0}},
  };
  // Each cell starts filled with 0xAA, so a passing case shows that the encoder writes all four
  // bytes, including the zeros of a word's bytes 0 and 1 and of a whole bit cell.
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.rule, c.text));
    ValueCell cell;
    std::memset(cell.bytes, 0xAA, sizeof cell.bytes);  // a cell used before
    // An empty reason means the text was accepted. Worked words: -5 is 0xFFFB, so bytes 2 and 3
    // are FB FF; 9999 is 0x270F and -9999 is 0xD8F1. At 0 decimals "-12.35" rounds to -12.
    EXPECT_EQ(EncodeWriteValue(c.rule, c.text, cell), "");
    EXPECT_EQ(Bytes(cell), c.bytes);
  }
}

// The driver writes four digits at the gate's decimals; what does not fit is
// refused before anything goes out, with the range the gate takes.
TEST(WriteValue, ValuesThatDoNotFitTheGateAreRefused) {
  struct Case {
    ValueRule rule;
    const char* text;
    const char* reason;
  };
  // Rounding comes before the range check: "9999.5" rounds to 10000 at 0 decimals, and "-999.95"
  // rounds to -1000.0 at 1 decimal, so both are refused. "1e40" is refused as no number at all,
  // while "1e30" is read and then refused for its size.
  const Case cases[] = {
      {kFloat, "abc", "a float gate takes a number, as 150 or -12.5"},
      {kFloat, "", "a float gate takes a number, as 150 or -12.5"},
      {kFloat, "nan", "a float gate takes a number, as 150 or -12.5"},
      {kFloat, "1e40", "a float gate takes a number, as 150 or -12.5"},
      {kFloat, "9999.5", "does not fit in 4 digits (-9999..9999 at 0 decimals)"},
      {kFloat, "1e30", "does not fit in 4 digits (-9999..9999 at 0 decimals)"},
      {FloatAt(1), "-999.95", "does not fit in 4 digits (-999.9..999.9 at 1 decimal)"},
      {FloatAt(2), "100", "does not fit in 4 digits (-99.99..99.99 at 2 decimals)"},
      {FloatAt(3), "10", "does not fit in 4 digits (-9.999..9.999 at 3 decimals)"},
      {kWord, "1.5", "a word gate takes a whole number, as 25 or -5"},
      {kWord, "65535", "does not fit in 4 digits (-9999..9999 at 0 decimals)"},
      {kWord, "-32768", "does not fit in 4 digits (-9999..9999 at 0 decimals)"},
      {kWord, "10000", "does not fit in 4 digits (-9999..9999 at 0 decimals)"},
      {kWord, "", "a word gate takes a whole number, as 25 or -5"},
      {kBit, "", "a reset takes a value, which it does not send, as 07A1R=1"},
      {kControl, "3", "a control gate takes 1 or 2"},
      {kControl, "0", "a control gate takes 1 or 2"},
      {{'X', 0, false}, "1", "the driver gave this gate a data type the tool does not know"},
  };
  // Only the reason is checked here; nothing is said about what a refused write leaves in the
  // cell.
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.rule, c.text));
    ValueCell cell;
    EXPECT_EQ(EncodeWriteValue(c.rule, c.text, cell), c.reason);
  }
}

// The driver rounds the float it is handed, half away from zero; the float
// nearest 1.55 lies below it and would go out as 1.5. The cell holds the
// typed digits rounded, so that the driver's rounding gives them back.
TEST(WriteValue, TheDriversRoundingOfTheCellGivesTheTypedDigitsRounded) {
  // digits is the typed value times 10 to the decimals, rounded half away from zero; sent is the
  // text the driver would send; asGiven is true only when the typed digits need no rounding at
  // that many decimals.
  struct Case {
    const char* text;
    unsigned decimals;
    int64_t digits;
    const char* sent;
    bool asGiven;
  };
  // Worked cases: "2.675" at 2 is 267.5, which goes to 268; "-0.05" at 1 is -0.5, which goes away
  // from zero to -1; "-0.04" gives 0, and its text "0.0" has no sign. Trailing zeros, a leading
  // plus and exponents all still count as given.
  const Case cases[] = {
      {"1.55", 1, 16, "1.6", false},      {"-1.55", 1, -16, "-1.6", false},
      {"2.675", 2, 268, "2.68", false},   {"1.0005", 3, 1001, "1.001", false},
      {"0.125", 2, 13, "0.13", false},    {"1.549", 1, 15, "1.5", false},
      {"150.4", 0, 150, "150", false},    {"150.5", 0, 151, "151", false},
      {"150", 0, 150, "150", true},       {"150.000", 0, 150, "150", true},
      {"+0.5", 1, 5, "0.5", true},        {".25", 1, 3, "0.3", false},
      {"-0.04", 1, 0, "0.0", false},      {"-0.05", 1, -1, "-0.1", false},
      {"1.25e-1", 3, 125, "0.125", true}, {"15E1", 0, 150, "150", true},
      {"0.5e-3", 3, 1, "0.001", false},   {"9.9995", 3, 10000, "10.000", false},
      {"12e+2", 0, 1200, "1200", true},   {"0005.50", 1, 55, "5.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.decimals));
    // The digits are worked out from the decimal text, not from a parsed float, so 1.55 stays 1.55
    // and is not taken as the float just below it.
    const std::optional<TypedDigits> typed = DigitsTyped(c.text, c.decimals);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->digits, c.digits);
    const SentFloat sent = SentFloatOf(c.text, c.decimals);
    EXPECT_EQ(sent.text, c.sent);
    EXPECT_EQ(sent.asGiven, c.asGiven);
    // Values past four digits are not written to a cell, because the encoder refuses them;
    // "9.9995" at 3 decimals gives 10000 and is skipped here.
    if (std::llabs(c.digits) > 9999) continue;
    ValueCell cell;
    ASSERT_EQ(EncodeWriteValue(FloatAt(c.decimals), c.text, cell), "");
    // The cell's float, rounded the way the driver rounds it, must give back the typed digits:
    // "1.55" at 1 decimal is stored as the float nearest 1.6, which rounds to 16.
    EXPECT_EQ(RoundedDigits(LoadFloat(cell), c.decimals), c.digits);
  }
  // A value past float range and a number with two points give no digits, while "1e30" still gives
  // digits, which come back as 10^15 rather than 10^30.
  EXPECT_FALSE(DigitsTyped("1e40", 0));
  EXPECT_FALSE(DigitsTyped("1.5.5", 1));
  EXPECT_EQ(DigitsTyped("1e30", 0)->digits, 1000000000000000);
}

// The shown text always keeps at least one decimal, as "150.0" and "0.0", and large values are
// written out in full with no exponent.
TEST(ValueDisplay, FloatsShowTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* shown;
  };
  const Case cases[] = {
      {150.0f, "150.0"}, {12.3f, "12.3"},       {-0.5f, "-0.5"},   {0.0f, "0.0"},
      {1.25f, "1.25"},   {-12.4f, "-12.4"},     {99.99f, "99.99"}, {1e10f, "10000000000.0"},
      {0.001f, "0.001"}, {-9999.0f, "-9999.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FormatFloat(c.value), c.shown);
  }
}

TEST(ValueDisplay, EachTypeShowsItsPartOfTheCell) {
  ValueCell cell;
  // The float cell is kept after this check, and the bit check at the end uses it too.
  StoreFloat(cell, 72.5f);
  EXPECT_EQ(DisplayValue(LDI_TYPE_FLOAT, cell), "72.5");

  // A word shows bytes 2 and 3 only, signed; bytes 0 and 1 may hold anything.
  ValueCell word;
  // Marks bytes 0 and 1 so the checks after StoreWord can show that it leaves them alone.
  word.bytes[0] = 0x12;
  word.bytes[1] = 0x34;
  StoreWord(word, 0xFFFB);
  // LoadWord gives the raw 16 bits, 0xFFFB, while the display reads the same bits as signed,
  // giving -5.
  EXPECT_EQ(LoadWord(word), 0xFFFB);
  EXPECT_EQ(word.bytes[0], 0x12);
  EXPECT_EQ(word.bytes[1], 0x34);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "-5");
  StoreWord(word, 1);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "1");
  StoreWord(word, 9999);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "9999");

  // A bit gate shows "-" whatever the cell holds, even this cell that holds 72.5.
  EXPECT_EQ(DisplayValue(LDI_TYPE_BIT, cell), "-");
}

}  // namespace
}  // namespace tcudv::host
