/*
 * Fetches the driver information record through LdiMain with no workspace and checks every field,
 * the two name texts and the banner byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ldi.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

LdiInfo FetchInfo() {
  LdiInfo info;
  // Filling the record with 0xA5 first means that any field the driver leaves unwritten fails its
  // check instead of passing by chance on zeros.
  std::memset(&info, 0xA5, sizeof info);
  LdiCall call{};
  call.workspace = nullptr;
  call.operation = LDI_OP_GET_LDI_INFO;
  call.record = &info;
  ClearLog();
  EXPECT_EQ(LdiMain(&call), LDI_OK);
  return info;
}

TEST(GetLdiInfo, FillsEveryFieldWithoutAWorkspace) {
  const LdiInfo info = FetchInfo();
  EXPECT_EQ(info.infoTag, 70u);
  EXPECT_EQ(info.workspaceSize, 2896u);
  EXPECT_EQ(info.defaultReplyTimeout, 4);
  EXPECT_EQ(info.defaultLineParams.baudRate, 9600);
  EXPECT_EQ(info.defaultLineParams.dataBits, 7);
  EXPECT_EQ(info.defaultLineParams.stopBits, 0);
  EXPECT_EQ(info.defaultLineParams.parity, 2);
  EXPECT_EQ(info.unused28, 0u);
  EXPECT_EQ(
      LogLines(),
      (std::vector<LogLine>{{8, "LDIYY> GetLdiInfo() exited", "LDIYY> GetLdiInfo() exited"}}));
}

TEST(GetLdiInfo, NameIsTwoTextsInARow) {
  const LdiInfo info = FetchInfo();
  const std::string first = info.name;
  EXPECT_EQ(first, "Red Lion Controls, TCU and PCU");
  // The second text starts one byte past the end of the first, right after its terminating byte.
  EXPECT_EQ(std::string(info.name + first.size() + 1),
            "Temperature Control Unit and Process Control Unit");
}

TEST(GetLdiInfo, BannerByteForByte) {
  std::string expected = "\x08\n";
  expected += '\xC9' + std::string(65, '\xCD') + '\xBB' + '\n';
  expected += '\xBA' + std::string(2, ' ') + "TCUDV :  RED Lion-PLC LDI-driver (32 bit)" +
              std::string(22, ' ') + '\xBA' + '\n';
  expected += '\xC8' + std::string(65, '\xCD') + '\xBC';
  // Two bytes, then three lines of 68, 68 and 67 bytes: 2 + 68 + 68 + 67 = 205. In the middle
  // line, 2 spaces, the 41-byte title and 22 spaces make up the same inner width of 65 as the fill
  // of the outer lines.
  ASSERT_EQ(expected.size(), 205u);
  const LdiInfo info = FetchInfo();
  // Reading 206 bytes takes in the terminating byte, which the 0xA5 fill proves the driver wrote.
  EXPECT_EQ(std::string(info.banner, 206), expected + '\0');
}

TEST(GetLdiInfo, NullRecordIsRefused) {
  LdiCall call{};
  call.operation = LDI_OP_GET_LDI_INFO;
  EXPECT_EQ(LdiMain(&call), LDI_REFUSED);
}

}  // namespace
}  // namespace tcudv::test
