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

std::array<unsigned char, 4> Bytes(const ValueCell& cell) {
  return {cell.bytes[0], cell.bytes[1], cell.bytes[2], cell.bytes[3]};
}

std::array<unsigned char, 4> FloatBytes(float value) {
  std::array<unsigned char, 4> bytes{};
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

constexpr ValueRule kFloat{LDI_TYPE_FLOAT, 0, false};
constexpr ValueRule kWord{LDI_TYPE_WORD, 0, false};
constexpr ValueRule kBit{LDI_TYPE_BIT, 0, false};
constexpr ValueRule kControl{LDI_TYPE_WORD, 0, true};

ValueRule FloatAt(unsigned decimals) {
  return {LDI_TYPE_FLOAT, decimals, false};
}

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
      {kFloat, "-12.35", FloatBytes(-12.35f)},
      {kFloat, "0", FloatBytes(0.0f)},
      {kFloat, "9999.4", FloatBytes(9999.4f)},  // rounds to 9999
      {kFloat, "-9999", FloatBytes(-9999.0f)},
      {FloatAt(1), "999.94", FloatBytes(999.94f)},
      {FloatAt(3), "-9.999", FloatBytes(-9.999f)},
      {kWord, "25", {0, 0, 0x19, 0x00}},
      {kWord, "-5", {0, 0, 0xFB, 0xFF}},
      {kWord, "9999", {0, 0, 0x0F, 0x27}},
      {kWord, "-9999", {0, 0, 0xF1, 0xD8}},
      {kControl, "2", {0, 0, 0x02, 0x00}},
      {kBit, "anything", {0, 0, 0, 0}},
      {kBit, "", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.rule, c.text));
    ValueCell cell;
    std::memset(cell.bytes, 0xAA, sizeof cell.bytes);  // a cell used before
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
      {kControl, "3", "a control gate takes 1 or 2"},
      {kControl, "0", "a control gate takes 1 or 2"},
      {{'X', 0, false}, "1", "the driver gave this gate a data type the tool does not know"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.rule, c.text));
    ValueCell cell;
    EXPECT_EQ(EncodeWriteValue(c.rule, c.text, cell), c.reason);
  }
}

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
  StoreFloat(cell, 72.5f);
  EXPECT_EQ(DisplayValue(LDI_TYPE_FLOAT, cell), "72.5");

  // A word shows bytes 2 and 3 only, signed; bytes 0 and 1 may hold anything.
  ValueCell word;
  word.bytes[0] = 0x12;
  word.bytes[1] = 0x34;
  StoreWord(word, 0xFFFB);
  EXPECT_EQ(LoadWord(word), 0xFFFB);
  EXPECT_EQ(word.bytes[0], 0x12);
  EXPECT_EQ(word.bytes[1], 0x34);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "-5");
  StoreWord(word, 1);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "1");
  StoreWord(word, 9999);
  EXPECT_EQ(DisplayValue(LDI_TYPE_WORD, word), "9999");

  EXPECT_EQ(DisplayValue(LDI_TYPE_BIT, cell), "-");
}

}  // namespace
}  // namespace tcudv::host
