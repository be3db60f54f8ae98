/*
 * QuoteBytes wraps bytes in double quotes so that every byte can be read back. It writes \r, \n
 * and \t as letter escapes, puts a backslash before a quote or a backslash, writes other control
 * bytes and bytes above 0x7E as uppercase \xHH, and copies the rest as they are, so "%s%n" passes
 * through unchanged.
 */
#include "sim/records/byte_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace tcudv::sim {
namespace {

TEST(SimByteEscape, QuotesEveryByteUnambiguously) {
  struct Case {
    std::string bytes;
    const char* quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {" 150\r\n", "\" 150\\r\\n\""},
      {"a\tb", "\"a\\tb\""},
      {"say \"x\" \\ y", "\"say \\\"x\\\" \\\\ y\""},
      {std::string("\0\x1f\x7f\xff", 4), "\"\\x00\\x1F\\x7F\\xFF\""},
      {"%s%n", "\"%s%n\""},
  };
  // An empty string still gets its pair of quotes, and a NUL inside the bytes is kept, since its
  // case is built with an explicit length of 4.
  for (const Case& c : cases) EXPECT_EQ(QuoteBytes(c.bytes), c.quoted);
}

}  // namespace
}  // namespace tcudv::sim
