// The wire trace on the fake comm layer: what each line says of the bytes and
// their times, and that a port without it costs nothing more.
#include "serial/line_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_comm.h"
#include "serial/line.h"
#include "serial_test_support.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

using Lines = std::vector<std::string>;

// The log's trace lines only.
Lines TraceLines() {
  Lines lines;
  for (const std::string& text : LogTexts()) {
    if (text.starts_with("LDIYY> Trace ")) lines.push_back(text);
  }
  return lines;
}

class LineTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ClearLog();
    ConfiguredDevice("COM1").timeouts.readTotalTimeoutConstant = 40;
    handle = OpenOnFake("COM1");
  }

  // A read's frame at gap 0, and what ReadReply makes of the line that arrives
  // `afterMs` after the frame's last byte (none when empty).
  int32_t ReadExchange(const std::string& line, uint64_t afterMs) {
    EXPECT_EQ(Send("N01TB*", 6, handle, 0, FrameKind::kReadFirst), SEND_OK);
    // Send's last byte went out 1 ms in (one drain poll), then held RTS 15 ms.
    frameMs = fake::NowMs() - 15;
    if (!line.empty()) fake::Arrive("COM1", frameMs + afterMs, line);
    char buffer[32];
    size_t length = 0;
    return ReadReply(buffer, sizeof buffer, handle, &length);
  }

  CommHandle handle = 0;
  uint64_t frameMs = 0;
};

TEST_F(LineTrace, OffItLogsNothingAndMakesTheSamePortCalls) {
  ReadExchange(" 21\r\n", 30);
  ReadExchange("", 0);
  const std::vector<std::string> off = fake::Trace();
  EXPECT_TRUE(TraceLines().empty());

  fake::Reset();
  ConfiguredDevice("COM1").timeouts.readTotalTimeoutConstant = 40;
  handle = OpenOnFake("COM1");
  SetLineTrace(handle, true);
  ReadExchange(" 21\r\n", 30);
  ReadExchange("", 0);
  EXPECT_EQ(fake::Trace(), off);
  EXPECT_EQ(TraceLines().size(), 4u);
}

TEST_F(LineTrace, AFrameItsReplyAndASilentNodeWithTheirTimes) {
  SetLineTrace(handle, true);
  EXPECT_EQ(ReadExchange(" 21\r\n", 30), REPLY_OK);
  EXPECT_EQ(ReadExchange("", 0), REPLY_FAILED);
  EXPECT_EQ(TraceLines(),
            (Lines{"LDIYY> Trace sent \"N01TB*\"",
                   "LDIYY> Trace read \" 21\\r\\n\" 30 ms after the frame",
                   "LDIYY> Trace sent \"N01TB*\"", "LDIYY> Trace read nothing in 40 ms"}));
  for (const LogLine& line : LogLines()) EXPECT_EQ(line.level, 8);
}

TEST_F(LineTrace, BytesHeardBeforeAFrameAreMarkedDiscarded) {
  SetLineTrace(handle, true);
  ASSERT_EQ(ReadExchange(" 21\r\n", 20), REPLY_OK);
  ReportReply(handle, true);
  // A stray line 150 ms after the frame, heard in the next frame's gap.
  fake::Arrive("COM1", frameMs + 150, " 99\r\n");
  ClearLog();
  EXPECT_EQ(Send("N01TB*", 6, handle, 200, FrameKind::kReadFirst), SEND_OK);
  const Lines lines = TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "LDIYY> Trace discarded \" 99\\r\\n\" 150 ms after the frame");
  EXPECT_EQ(lines.back(), "LDIYY> Trace sent \"N01TB*\"");
}

TEST_F(LineTrace, ControlAnd8BitBytesAreEscapedAndAnIncompleteLineShown) {
  SetLineTrace(handle, true);
  EXPECT_EQ(ReadExchange(std::string("\x02"
                                     "A\"\\\xFF\x7F 1",
                                     8),
                         25),
            REPLY_FAILED);
  EXPECT_EQ(TraceLines().back(),
            "LDIYY> Trace read incomplete \"\\x02A\\\"\\\\\\xFF\\x7F 1\" 25 ms after the frame");
}

TEST_F(LineTrace, AnAdaptersEchoIsShownAsSuch) {
  SetLineTrace(handle, true);
  EXPECT_EQ(ReadExchange("N01TB* 21\r\n", 25), REPLY_OK);
  const Lines lines = TraceLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "LDIYY> Trace echo \"N01TB*\" 25 ms after the frame");
  EXPECT_EQ(lines[2], "LDIYY> Trace read \" 21\\r\\n\" 25 ms after the frame");
}

}  // namespace
}  // namespace tcudv::test
