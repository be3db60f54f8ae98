#include "sim/protocol/value_text.h"

#include <gtest/gtest.h>

namespace tcudv::sim {
namespace {

// A text may spell a number too large to hold: told apart from one that is no number.
TEST(SimValueText, ReadsTheDriversValueTextsIntoThousandths) {
  struct Case {
    const char* text;
    std::optional<int64_t> milli;
    bool spelled = true;
  };
  const Case cases[] = {
      {"0150", 150000},
      {"-0020", -20000},
      {"050.5", 50500},
      {"-012.4", -12400},
      {"0.125", 125},
      {"+12", 12000},
      {".5", 500},
      {"5.", 5000},
      {"1", 1000},
      {"-0", 0},
      {"1.2345", 1235},  // half away from zero past three decimals
      {"-1.2345", -1235},
      {"1.23449", 1234},
      {"999999.999", 999999999},
      {"000000999999", 999999000},
      {"1000000", std::nullopt},
      {"999999.9995", std::nullopt},
      {"", std::nullopt, false},
      {"-", std::nullopt, false},
      {".", std::nullopt, false},
      {"1.2.3", std::nullopt, false},
      {"12a", std::nullopt, false},
      {"--1", std::nullopt, false},
      {" 1", std::nullopt, false},
      {"1-", std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseMilli(c.text), c.milli) << '"' << c.text << '"';
    EXPECT_EQ(SpellsDecimal(c.text), c.spelled) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tcudv::sim
