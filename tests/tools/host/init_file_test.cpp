// The instance's initialisation file as the tool finds it: the names the
// driver tries, and the copy with the tool's lines.
#include "driver/init_file.h"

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

TEST(InitFile, TheToolsLinesComeLastSoTheyDecide) {
  EXPECT_EQ(WithLines("", {"IFG = 0"}), "IFG = 0\n");
  EXPECT_EQ(WithLines("IFG = 250\r\nSET 5 = 1", {"IFG = 20"}),
            "IFG = 250\r\nSET 5 = 1\nIFG = 20\n");
  EXPECT_EQ(WithLines("SET 5 = 1\n\x1ajunk", {"IFG = 7", "TRACE = 1"}),
            "SET 5 = 1\nIFG = 7\nTRACE = 1\n");
  EXPECT_EQ(WithLines("TRACE = 1\n", {}), "TRACE = 1\n");
}

}  // namespace
}  // namespace tcudv::host
