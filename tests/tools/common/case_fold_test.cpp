// ASCII case folding, leaving every other byte alone.
#include "common/case_fold.h"

#include <gtest/gtest.h>

namespace tcudv::common {
namespace {

TEST(CaseFold, FoldsLettersOnly) {
  struct Case {
    const char* text;
    const char* lower;
    const char* upper;
  };
  // The two bytes above 0x7F come back unchanged in both directions, as do digits and punctuation;
  // only A-Z and a-z fold.
  const Case cases[] = {
      {"", "", ""},          {"Even", "even", "EVEN"},    {"set", "set", "SET"},
      {"A1r", "a1r", "A1R"}, {"x=1,Y", "x=1,y", "X=1,Y"}, {"\xe4\xc4", "\xe4\xc4", "\xe4\xc4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToLower(c.text), c.lower);
    EXPECT_EQ(ToUpper(c.text), c.upper);
  }
}

}  // namespace
}  // namespace tcudv::common
