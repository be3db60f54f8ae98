// Send and ReadReply on the fake comm layer: calls, messages and timing; reply lines.
#include "serial/line.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake/fake_comm.h"
#include "serial_test_support.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

using fake::Op;
using Lines = std::vector<std::string>;

const char kRtsFailed[] = "LDIYY> Send() EscapeCommFunction() failed";
const char kStatusFailed[] = "LDIYY> Send() ClearCommError() failed";
const char kNotSent[] = "LDIYY> Send() Unable to send message.";

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ClearLog();
    ConfiguredDevice("COM1");
    handle = OpenOnFake("COM1");
  }
  fake::Device& Port() { return fake::DeviceNamed("COM1"); }
  CommHandle handle = 0;
};

// ---- Send ----

TEST_F(LineTest, SendListensThroughTheGapRaisesRtsWritesDrainsAndDrops) {
  EXPECT_EQ(Send("N01TA*", 6, handle, 100, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"GetTimeouts", "SetTimeouts 0 0 100 0 0", "Read 1 -> ''",
                                  "SetTimeouts 0 0 1000 0 0", "SetRts", "Write N01TA*",
                                  "ClearError", "Sleep 1", "Sleep 15", "ClearRts"}));
  EXPECT_TRUE(LogLines().empty());
  EXPECT_FALSE(Port().rts);
  EXPECT_EQ(fake::NowMs(), 116u);  // the gap, one poll and the 15 ms
}

TEST_F(LineTest, SendWithGapZeroRaisesRtsAtOnce) {
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(fake::Trace(), (Lines{"GetTimeouts", "ClearError", "SetRts", "Write N01TA*",
                                  "ClearError", "Sleep 1", "Sleep 15", "ClearRts"}));
  EXPECT_EQ(fake::CallsOf(Op::SetRts).front().atMs, 0u);
}

TEST_F(LineTest, SendPollsUntilTheOutputQueueIsEmptyAndHoldsRts16MsAfter) {
  Port().drainPolls = 3;
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_OK);
  auto queries = fake::CallsOf(Op::ClearError);
  ASSERT_EQ(queries.size(), 5u);
  queries.erase(queries.begin());  // the input's, before the frame
  EXPECT_EQ(queries[0].counts.cbOutQue, 6u);
  EXPECT_EQ(queries[3].counts.cbOutQue, 0u);
  EXPECT_EQ(fake::CallsOf(Op::Sleep).size(), 5u);  // four polls and the 15 ms
  const auto drops = fake::CallsOf(Op::ClearRts);
  EXPECT_EQ(drops.front().atMs - queries.back().atMs, 16u);
}

TEST_F(LineTest, SendWithBothRtsCallsFailingLogsTwiceEachWithItsCauseAndSucceeds) {
  fake::FailAlways(Op::SetRts, true, EIO);
  fake::FailAlways(Op::ClearRts, true, ENODEV);
  EXPECT_EQ(Send("N01TA*", 6, handle, 100, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(LogTexts(),
            (Lines{kRtsFailed, "LDIYY> Send() cause: SetRts: EIO (Input/output error)", kRtsFailed,
                   "LDIYY> Send() cause: ClearRts: ENODEV (No such device)"}));
  EXPECT_EQ(LogLines()[1].level, 8);
  EXPECT_EQ(fake::Writes(), (Lines{"N01TA*"}));
}

TEST_F(LineTest, SendWhoseStatusQueryFailsStopsWaitingAndStillDropsRts) {
  Port().drainPolls = 5;
  fake::FailNext(Op::ClearError, 2);  // the input's query, then the drain's
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(fake::Trace(),
            (Lines{"GetTimeouts", "ClearError failed", "SetTimeouts 4294967295 0 0 0 0",
                   "Read 64 -> ''", "SetTimeouts 0 0 1000 0 0", "SetRts", "Write N01TA*",
                   "ClearError failed", "Sleep 15", "ClearRts"}));
  // The input's query costs nothing but a read: only the drain's failure is told.
  EXPECT_EQ(LogTexts(),
            (Lines{kStatusFailed, "LDIYY> Send() cause: ClearError: EIO (Input/output error)"}));
}

TEST_F(LineTest, SendOfAShortWriteLogsAndGives2WithRtsDropped) {
  Port().writeLimit = 4;
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_FAILED);
  EXPECT_EQ(fake::Writes(), (Lines{"N01T"}));
  EXPECT_EQ(LogLines(), (std::vector<LogLine>{{8, kNotSent, kNotSent}}));
  EXPECT_FALSE(Port().rts);
}

TEST_F(LineTest, SendOfAFailedWriteLogsItsCauseOnceAndGives2) {
  fake::FailNext(Op::Write, 1, ENXIO);
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_FAILED);
  EXPECT_EQ(LogTexts(),
            (Lines{kNotSent, "LDIYY> Send() cause: Write: ENXIO (No such device or address)"}));
  EXPECT_FALSE(CommTakeFailure(handle, nullptr));
  EXPECT_EQ(fake::CallsOf(Op::ClearRts).size(), 1u);
}

TEST_F(LineTest, SendOnTheNullDeviceSleepsTheGapLogsThreeLinesAndSucceeds) {
  const CommHandle nul = OpenOnFake("NUL");
  EXPECT_EQ(Send("N01TA*", 6, nul, 100, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(LogTexts(), (Lines{kRtsFailed, kStatusFailed, kRtsFailed}));
  EXPECT_EQ(fake::Trace(),
            (Lines{"GetTimeouts failed", "Sleep 100", "ClearError failed", "GetTimeouts failed",
                   "Read 512 -> ''", "SetRts failed", "Write N01TA*", "ClearError failed",
                   "Sleep 15", "ClearRts failed"}));
}

// A garbage workspace's handle: no gap of 65.5 s, no call on it at all.
TEST_F(LineTest, SendOnAHandleThatNamesNoPortFailsAtOnce) {
  for (const CommHandle stranger : {CommHandle{0}, CommHandle{0xFFFFFFFFu}, handle + 1}) {
    ClearLog();
    fake::ClearCalls();
    EXPECT_EQ(Send("N01TA*", 6, stranger, 0xFFFF, FrameKind::kWrite), SEND_FAILED);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_EQ(LogTexts(), (Lines{kNotSent}));
    char reply[32];
    size_t length = 0;
    EXPECT_EQ(ReadReply(reply, sizeof reply, stranger, &length), REPLY_FAILED);
  }
  EXPECT_EQ(fake::NowMs(), 0u);
}

TEST_F(LineTest, SendGivesUpOnAnOutputQueueThatNeverEmpties) {
  Port().drainPolls = 1000000;  // a peer holding the line back
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_STUCK);
  const Lines log = LogTexts();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("LDIYY> Send() ", 0), 0u) << log[0];
  EXPECT_NE(log[0], kNotSent);
  EXPECT_EQ(LogLines()[0].level, 8);
  // The bound: 5 s and 10 ms a byte, then RTS drops at once.
  EXPECT_EQ(fake::NowMs(), 5060u);
  EXPECT_EQ(fake::Calls().back().op, Op::ClearRts);
  EXPECT_FALSE(Port().rts);
}

TEST_F(LineTest, SendTheDrainBoundAllowsASlowLine) {
  Port().drainPolls = 4000;  // four seconds of output: within the bound
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_OK);
  EXPECT_TRUE(LogLines().empty());
}

// ---- ReadReply ----

// Puts the line in the port's input and reads it into a buffer of `size` bytes
// inside a larger one filled with '#', so that writes past `size` show.
struct Reply {
  int32_t result;
  size_t length;       // the text's, on 0
  std::string stored;  // the first `size` bytes of the buffer
  bool untouchedBeyond;
};

// Each line is read after a frame, as a read reads it.
class ReadReplyTest : public LineTest {
 protected:
  void SetUp() override {
    LineTest::SetUp();
    SendFrame();
  }
  void SendFrame() {
    ASSERT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kReadFirst), SEND_OK);
    fake::ClearCalls();
    start = fake::NowMs();
  }
  uint64_t start = 0;
  Reply ReadWith(const std::string& line, size_t size) {
    Port().input = line;
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    Reply reply{};
    size_t length = 0;
    reply.result = ReadReply(buffer, size, handle, &length);
    reply.length = length;
    reply.stored.assign(buffer, size);
    reply.untouchedBeyond =
        std::string(buffer + size, sizeof buffer - size) == std::string(sizeof buffer - size, '#');
    return reply;
  }
};

TEST_F(ReadReplyTest, CrLfAlone) {
  const Reply r = ReadWith("\r\n", 32);
  EXPECT_EQ(r.result, REPLY_OK);
  EXPECT_EQ(r.stored.substr(0, 4), std::string("\r\n\0#", 4));
  EXPECT_EQ(fake::CallsOf(Op::Read).size(), 2u);
  for (const auto& read : fake::CallsOf(Op::Read)) EXPECT_EQ(read.count, 1u);
}

// The line is stored whole with a NUL behind it, and nothing past that.
TEST_F(ReadReplyTest, OnlyCrLfEndsTheLine) {
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"a space and three digits", " 123\r\n"},
      {"an inner CR stays text", "1\r2\r\n"},
      {"a leading LF is text", "\n\r\n"},
      {"LF CR inside is text", "a\n\rb\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply r = ReadWith(c.line, 32);
    EXPECT_EQ(r.result, REPLY_OK);
    EXPECT_EQ(r.stored.substr(0, c.line.size() + 2), c.line + std::string("\0#", 2));
  }
}

// Lines at the edge of what a reply may hold: the text with CR LF and the NUL
// in `size` bytes, and at most 42 bytes read. A line that does not fit ends on
// the byte that fills the room, its CR, with no NUL; its LF stays unread.
TEST_F(ReadReplyTest, LinesAtTheEdgeOfTheReplyBuffer) {
  const struct {
    size_t text;
    size_t size;
    bool fits;
  } cases[] = {{29, 32, true}, {30, 32, false}, {40, 43, true}, {41, 43, false}, {41, 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.text) + " text bytes in " + std::to_string(c.size));
    fake::ClearCalls();
    const std::string text(c.text, 'x');
    const Reply r = ReadWith(text + "\r\n", c.size);
    EXPECT_TRUE(r.untouchedBeyond);
    if (c.fits) {
      EXPECT_EQ(r.result, REPLY_OK);
      EXPECT_EQ(r.stored, text + std::string("\r\n\0", 3));
    } else {
      EXPECT_EQ(r.result, REPLY_TOO_LONG);
      EXPECT_EQ(r.stored.substr(0, c.text + 2), text + "\r#");  // no NUL when too long
      EXPECT_EQ(fake::CallsOf(Op::Read).size(), c.text + 1);
      EXPECT_EQ(Port().input, "\n");
    }
  }
}

TEST_F(ReadReplyTest, ALongLineInTheReplyBuffer) {
  const Reply r = ReadWith(std::string(60, 'y') + "\r\n", 32);
  EXPECT_EQ(r.result, REPLY_TOO_LONG);
  EXPECT_TRUE(r.untouchedBeyond);
  EXPECT_EQ(r.stored, std::string(31, 'y') + "#");
  EXPECT_EQ(Port().input, std::string(29, 'y') + "\r\n");
}

TEST_F(ReadReplyTest, SilenceStoresNothing) {
  const Reply r = ReadWith("", 32);
  EXPECT_EQ(r.result, REPLY_FAILED);
  EXPECT_EQ(r.stored, std::string(32, '#'));
  EXPECT_EQ(fake::NowMs() - start, 1000u);
}

TEST_F(ReadReplyTest, SilenceAfterSomeBytesKeepsThemWithoutNul) {
  const Reply r = ReadWith(" 12", 32);
  EXPECT_EQ(r.result, REPLY_FAILED);
  EXPECT_EQ(r.stored.substr(0, 4), " 12#");
  EXPECT_EQ(fake::NowMs() - start, 1000u);  // one further time-out
  EXPECT_EQ(fake::CallsOf(Op::Read).size(), 4u);
}

TEST_F(ReadReplyTest, TheTimeoutBoundsEachByteNotTheLine) {
  Port().timeouts.readTotalTimeoutConstant = 400;
  const std::string line = " 123\r\n";
  for (size_t i = 0; i < line.size(); ++i) {
    fake::Arrive("COM1", start + 300 * (i + 1), line.substr(i, 1));
  }
  char buffer[32];
  size_t length = 0;
  EXPECT_EQ(ReadReply(buffer, sizeof buffer, handle, &length), REPLY_OK);
  EXPECT_STREQ(buffer, " 123\r\n");
  EXPECT_EQ(fake::NowMs() - start, 1800u);
}

TEST_F(ReadReplyTest, AFailedReadGives1AndTellsItsCause) {
  Port().input = " 123\r\n";
  fake::FailNext(Op::Read);
  char buffer[32];
  size_t length = 0;
  ClearLog();
  EXPECT_EQ(ReadReply(buffer, sizeof buffer, handle, &length), REPLY_FAILED);
  EXPECT_EQ(LogTexts(), (Lines{"LDIYY> ReadReply() cause: Read: EIO (Input/output error)"}));
}

TEST_F(ReadReplyTest, BuffersTooSmallForALine) {
  EXPECT_EQ(ReadWith("\r\n", 0).result, REPLY_TOO_LONG);
  EXPECT_EQ(ReadWith("\r\n", 1).result, REPLY_TOO_LONG);
  fake::Reset();
  ConfiguredDevice("COM1");
  handle = OpenOnFake("COM1");
  SendFrame();
  const Reply two = ReadWith("\r\n", 2);
  EXPECT_EQ(two.result, REPLY_TOO_LONG);
  EXPECT_TRUE(two.untouchedBeyond);
  const Reply three = ReadWith("\r\n", 3);
  EXPECT_EQ(three.result, REPLY_OK);
  EXPECT_EQ(three.stored, std::string("\r\n\0", 3));
}

TEST_F(ReadReplyTest, LogsNothing) {
  ReadWith(std::string(50, 'x'), 32);
  ReadWith("", 32);
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace tcudv::test
