// The instance's initialisation file as the tool reads it: the names the driver
// tries, the decimals of a gate, and the copy with the gap.
#include "init_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tcudv::host {
namespace {

TEST(InitFile, NamesInTheDriversOrder) {
  EXPECT_EQ(InitFileNames(3), (std::vector<std::string>{"TCUDV03.INT", "TCUDV3.INT", "TCUDV.INT"}));
  EXPECT_EQ(InitFileNames(123456),
            (std::vector<std::string>{"TCUDV123456.INT", "TCUDV123456.INT", "TCUDV.INT"}));
  // Seven digits no longer fit the driver's 15 characters.
  EXPECT_EQ(InitFileNames(1234567), (std::vector<std::string>{"TCUDV.INT"}));
}

TEST(InitFile, DecimalsFollowTheLinesAsTheDriverMatchesThem) {
  // Parameter indexes: 2 SET, 3 PWR, 5 INT, 14 RAT.
  const struct {
    const char* content;
    uint32_t node;
    uint32_t param;
    unsigned decimals;
  } cases[] = {
      {"", 1, 2, 0},
      {"", 1, 3, 1},
      {"", 1, 14, 3},
      {"SET 5 = 2\n", 5, 2, 2},
      {"SET5=2 ; note\r\n", 5, 2, 2},
      {"SET 5 = 2\n", 6, 2, 0},
      {"SET 5 = 4\n", 5, 2, 0},   // out of range: an illegal line
      {" SET 5 = 2\n", 5, 2, 0},  // a leading blank: illegal
      {"set 5 = 2\n", 5, 2, 0},
      {"RESOLUTION 7 = 1\n", 7, 2, 1},
      {"RESOLUTION 7 = 1\n", 7, 3, 1},  // PWR keeps its own
      {"RESOLUTION 7 = 2\n", 7, 5, 0},  // and INT its own
      {"RESOLUTION 7 = 1\nSET 7 = 0\n", 7, 2, 0},
      {"SET 7 = 0\nRESOLUTION 7 = 1\n", 7, 2, 1},
      {"SET 5 = 2\x1aSET 5 = 3\n", 5, 2, 2},  // nothing after the end-of-file byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(DecimalsOf(c.content, c.node, c.param), c.decimals);
  }
}

TEST(InitFile, TheGapLineComesLastSoItDecides) {
  EXPECT_EQ(WithGap("", 0), "IFG = 0\n");
  EXPECT_EQ(WithGap("IFG = 250\r\nSET 5 = 1", 20), "IFG = 250\r\nSET 5 = 1\nIFG = 20\n");
  EXPECT_EQ(WithGap("SET 5 = 1\n\x1ajunk", 7), "SET 5 = 1\nIFG = 7\n");
}

}  // namespace
}  // namespace tcudv::host
