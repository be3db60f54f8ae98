// SingleRead through LdiMain on the fake line: frames sent, log lines, results
// and the value cell's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fake/fake_comm.h"
#include "fake_line.h"
#include "protocol/do_read.h"
#include "serial/sio.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

// Why the fake's write failed, as Send tells it after its own line.
const char kWriteFailedCause[] = "LDIYY> Send() cause: Write: EIO (Input/output error)";

using Texts = std::vector<std::string>;

constexpr uint32_t kTmp = 0, kSet = 2, kInt = 5, kCtr = 16, kOst = 18, kHcr = 25;

class ReadTransaction : public FakeLine {};

TEST_F(ReadTransaction, PortClosedIsRefusedWithoutTouchingTheLine) {
  ws.portHandle = 0;
  Cell cell = FloatCell(1.5f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleRead(), ret val is 1"});
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_EQ(cell, FloatCell(1.5f));
}

TEST_F(ReadTransaction, UnreadableParameterEmptiesTheInputAndSendsNothing) {
  Stale(" 7\r\n");
  Cell cell = WordCell(1);
  LdiGateIo io = Gate(5, kCtr, 'W', -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(LogTexts(),
            (Texts{"LDIYY> Gate 16 cannot be read.", "LDIYY> SingleRead(), ret val is 1"}));
  EXPECT_TRUE(fake::Writes().empty());
  EXPECT_EQ(PendingInput(), "");
  EXPECT_EQ(cell, WordCell(1));
}

// One frame, one reply, the cell as the gate's type and bit say.
struct GoodRead {
  uint32_t node, param, type;
  int32_t bit;
  const char* frame;
  const char* reply;
  Cell cell;
};

class GoodReads : public ReadTransaction, public testing::WithParamInterface<GoodRead> {};

TEST_P(GoodReads, StoreTheConvertedReply) {
  const GoodRead& c = GetParam();
  Answer(c.frame, c.reply);
  Stale("junk before the read\r\n");
  Cell cell = c.type == 'L' ? FloatCell(-999.0f) : WordCell(0x7777);
  LdiGateIo io = Gate(c.node, c.param, c.type, c.bit, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(fake::Writes(), Texts{c.frame});
  EXPECT_TRUE(LogTexts().empty());
  EXPECT_EQ(cell, c.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, GoodReads,
    testing::Values(GoodRead{1, kSet, 'L', -1, "N01TB*", " 150.0\r\n", FloatCell(150.0f)},
                    GoodRead{5, kTmp, 'L', -1, "N05TA*", " 12.5\r\n", FloatCell(12.5f)},
                    GoodRead{5, 1, 'L', -1, "N05TA*", "-12.5\r\n", FloatCell(-12.5f)},
                    GoodRead{5, 23, 'W', -1, "N05TBB*", " 3\r\n", WordCell(3)},
                    GoodRead{5, 24, 'L', -1, "N05TBB*", " 3.5\r\n", FloatCell(3.5f)},
                    GoodRead{12, kHcr, 'L', -1, "N12THC*", " 0.25\r\n", FloatCell(0.25f)},
                    GoodRead{99, kInt, 'W', -1, "N99TE*", " 12.7\r\n", WordCell(12)},
                    GoodRead{1, kInt, 'W', -1, "N01TE*", "-5\r\n", WordCell(0xFFFB)},
                    GoodRead{1, kInt, 'W', -1, "N01TE*", " 70000\r\n", WordCell(70000 & 0xFFFF)},
                    GoodRead{3, kOst, 'W', 3, "N03TW*", " 1000\r\n", WordCell(1)},
                    GoodRead{3, kOst, 'W', 0, "N03TW*", " 1000\r\n", WordCell(0)},
                    GoodRead{3, kOst, 'W', 1, "N03TW*", " 1010\r\n", WordCell(1)},
                    GoodRead{3, kOst, 'W', 2, "N03TW*", " 1010\r\n", WordCell(0)},
                    GoodRead{3, kOst, 'W', 2, "N03TW*", " 98765\r\n", WordCell(7)},
                    // Fixed point in any layout a controller may pad it to.
                    GoodRead{1, kSet, 'L', -1, "N01TB*", "    21.0\r\n", FloatCell(21.0f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", " 21.0   \r\n", FloatCell(21.0f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", " 5.\r\n", FloatCell(5.0f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", " .5\r\n", FloatCell(0.5f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", " 0.1\r\n", FloatCell(0.1f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", "-0.125\r\n", FloatCell(-0.125f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", " 0000000000000000000000012.5\r\n",
                             FloatCell(12.5f)},
                    GoodRead{1, kInt, 'W', -1, "N01TE*", "   42  \r\n", WordCell(42)},
                    GoodRead{1, kInt, 'W', -1, "N01TE*", " .9\r\n", WordCell(0)},
                    // Right-aligned negatives: the blanks come before the sign.
                    GoodRead{1, kInt, 'W', -1, "N01TE*", " -5\r\n", WordCell(0xFFFB)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", "  -12.5\r\n", FloatCell(-12.5f)},
                    GoodRead{1, kSet, 'L', -1, "N01TB*", "    -0.5  \r\n", FloatCell(-0.5f)}));

// Reads whose attempts all fail: the frames, the log and the result; the
// cell, the gate record and the gate's frame in the request buffer stay.
struct FailedRead {
  const char* name;
  uint32_t node, param;
  const char* answered;  // a frame answered every time with `reply`; the others get silence
  const char* reply;
  int32_t result;
  Texts frames;
  Texts log;
};

class FailedReads : public ReadTransaction, public testing::WithParamInterface<FailedRead> {};

TEST_P(FailedReads, KeepTheCellTheRecordAndTheGatesFrame) {
  const FailedRead& c = GetParam();
  if (c.answered != nullptr) AnswerAlways(c.answered, c.reply);
  Cell cell = FloatCell(21.0f);
  LdiGateIo io = Gate(c.node, c.param, 'L', -1, cell);
  EXPECT_EQ(Read(io), c.result);
  EXPECT_EQ(fake::Writes(), c.frames);
  EXPECT_EQ(LogTexts(), c.log);
  EXPECT_EQ(io.param, c.param);
  EXPECT_EQ(cell, FloatCell(21.0f));  // not the temperature of a gate-0 test
  EXPECT_EQ(std::string(ws.requestBuffer), c.frames.front());  // the gate's frame stands again
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, FailedReads,
    testing::Values(FailedRead{"SilentNodeEndsAfterTheGateZeroTestWithTwo",
                               1,
                               kSet,
                               nullptr,
                               nullptr,
                               2,
                               {"N01TB*", "N01TA*", "N01TA*", "N01TA*"},
                               {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
                                "LDIYY> DoRead() Read reply error retry 2 for gate 0",
                                "LDIYY> DoRead() Read reply error retry 3 for gate 0",
                                "LDIYY> DoRead() Test request error = PLC-comm. error",
                                "LDIYY> SingleRead(), ret val is 2"}},
                    FailedRead{"ParameterUnansweredWhileTmpAnswersEndsWithOne",
                               1,
                               kSet,
                               "N01TA*",
                               " 85.0\r\n",
                               1,
                               {"N01TB*", "N01TA*", "N01TB*", "N01TB*"},
                               {"LDIYY> DoRead() Read reply error retry 2 for gate 2",
                                "LDIYY> DoRead() Read reply error retry 3 for gate 2",
                                "LDIYY> SingleRead(), ret val is 1"}},
                    FailedRead{"SilentTmpGateFailsWithTwoAndMakesNoTest",
                               4,
                               kTmp,
                               nullptr,
                               nullptr,
                               2,
                               {"N04TA*", "N04TA*", "N04TA*"},
                               {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
                                "LDIYY> DoRead() Read reply error retry 2 for gate 0",
                                "LDIYY> DoRead() Read reply error retry 3 for gate 0",
                                "LDIYY> SingleRead(), ret val is 2"}},
                    FailedRead{"InvalidRepliesOnEveryAttemptFailWithTwo",
                               1,
                               kSet,
                               "N01TB*",
                               "12.5\r\n",
                               2,
                               {"N01TB*", "N01TB*", "N01TB*"},
                               {"LDIYY> DoRead() Read reply invalid retry 1",
                                "LDIYY> DoRead() Read reply invalid retry 2",
                                "LDIYY> DoRead() Read reply invalid retry 3",
                                "LDIYY> SingleRead(), ret val is 2"}}),
    [](const testing::TestParamInfo<FailedRead>& info) { return std::string(info.param.name); });

// After the node test its line may have been the gate's late answer, and then
// the test's own answer is still owed: a reply in the second attempt may be
// that one, and is not believed; the third attempt's is the gate's either way,
// and is converted over the kept cell.
TEST_F(ReadTransaction, AReplyAfterTheNodeTestIsBelievedOnceNoOtherAnswerCanBeInIt) {
  AnswerAlways("N07TA*", " 85\r\n");
  Answer("N07TE*", "");
  Answer("N07TE*", " 39\r\n");
  Answer("N07TE*", " 40\r\n");
  Cell cell = WordCell(9);
  LdiGateIo io = Gate(7, kInt, 'W', -1, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(fake::Writes(), (Texts{"N07TE*", "N07TA*", "N07TE*", "N07TE*"}));
  EXPECT_EQ(LogTexts(),
            (Texts{"LDIYY> DoRead() Reply may answer an earlier frame, retry 2 for gate 5"}));
  EXPECT_EQ(cell, WordCell(40));
}

// When the second attempt gets nothing, the third's line may still be the node
// test's answer: the read fails with 1 and the cell keeps its value.
TEST_F(ReadTransaction, AReplyAfterTheNodeTestAndASilentRetryIsNotBelieved) {
  AnswerAlways("N07TA*", " 85\r\n");
  Answer("N07TE*", "", 2);
  Answer("N07TE*", " 40\r\n");
  Cell cell = WordCell(9);
  LdiGateIo io = Gate(7, kInt, 'W', -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(fake::Writes(), (Texts{"N07TE*", "N07TA*", "N07TE*", "N07TE*"}));
  EXPECT_EQ(LogTexts(),
            (Texts{"LDIYY> DoRead() Read reply error retry 2 for gate 5",
                   "LDIYY> DoRead() Reply may answer an earlier frame, retry 3 for gate 5",
                   "LDIYY> SingleRead(), ret val is 1"}));
  EXPECT_EQ(cell, WordCell(9));
}

TEST_F(ReadTransaction, InputLeftByTheGateZeroTestIsEmptiedBeforeTheNextAttempt) {
  // A second line behind the TMP reply would pass for the gate's reply.
  AnswerAlways("N01TA*", " 85\r\n 99\r\n");
  Cell cell = WordCell(9);
  LdiGateIo io = Gate(1, kInt, 'W', -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(cell, WordCell(9));
}

TEST_F(ReadTransaction, ReplyLongerThanTheReplyBufferIsNoReply) {
  const std::string fits = " " + std::string(27, '0') + "7";  // 29 characters and CR LF
  Answer("N02TA*", fits + "\r\n");
  Cell cell = FloatCell(0.0f);
  LdiGateIo io = Gate(2, kTmp, 'L', -1, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(cell, FloatCell(7.0f));

  ClearLog();
  Answer("N02TA*", fits + "0\r\n");
  EXPECT_EQ(Read(io), 2);
  // The LF left of the long line is discarded before the next frame, as the
  // rest of that line, not as a late reply.
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> DoRead() Read reply error retry 1 for gate 0",
                               "LDIYY> DoRead() Read reply error retry 2 for gate 0",
                               "LDIYY> DoRead() Read reply error retry 3 for gate 0",
                               "LDIYY> SingleRead(), ret val is 2"}));
  EXPECT_EQ(cell, FloatCell(7.0f));
  EXPECT_EQ(std::string(ws.requestBuffer), "N02TA*");  // right behind the reply buffer
}

TEST_F(ReadTransaction, InvalidReplyThenGoodReplyIsRead) {
  Answer("N01TB*", "+12.5\r\n");
  Answer("N01TB*", " 12.5\r\n");
  Cell cell = FloatCell(0.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(LogTexts(), Texts{"LDIYY> DoRead() Read reply invalid retry 1"});
  EXPECT_EQ(cell, FloatCell(12.5f));
}

TEST_F(ReadTransaction, SendFailureThenSilenceMakesNoGateZeroTest) {
  fake::FailNext(fake::Op::Write);
  Cell cell = FloatCell(21.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(fake::CallsOf(fake::Op::Write).size(), 3u);
  EXPECT_EQ(fake::Writes(), (Texts{"N01TB*", "N01TB*"}));
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Send() Unable to send message.", kWriteFailedCause,
                               "LDIYY> DoRead() Send request error retry 1 for gate 2",
                               "LDIYY> DoRead() Read reply error retry 2 for gate 2",
                               "LDIYY> DoRead() Read reply error retry 3 for gate 2",
                               "LDIYY> SingleRead(), ret val is 1"}));
}

TEST_F(ReadTransaction, SendFailingEveryTimeFailsWithTwo) {
  fake::FailAlways(fake::Op::Write);
  Cell cell = FloatCell(21.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 2);
  EXPECT_EQ(fake::CallsOf(fake::Op::Write).size(), 3u);
  // No reply is read after a frame that did not go out: after each write the
  // next read is the following frame's listening, once RTS has dropped.
  bool afterWrite = false;
  for (const fake::Call& call : fake::Calls()) {
    if (call.op == fake::Op::Write) afterWrite = true;
    if (call.op == fake::Op::ClearRts) afterWrite = false;
    EXPECT_FALSE(afterWrite && call.op == fake::Op::Read);
  }
  EXPECT_EQ(LogTexts().back(), "LDIYY> SingleRead(), ret val is 2");
  EXPECT_EQ(LogTexts()[1], kWriteFailedCause);
  EXPECT_EQ(LogTexts()[2], "LDIYY> DoRead() Send request error retry 1 for gate 2");
  EXPECT_EQ(LogTexts()[8], "LDIYY> DoRead() Send request error retry 3 for gate 2");
}

// Replies that pass the first-character check but carry no value: result 1,
// one frame, the cell as it was.
struct NoValue {
  uint32_t type;
  const char* reply;
};

class RepliesWithoutAValue : public ReadTransaction, public testing::WithParamInterface<NoValue> {};

TEST_P(RepliesWithoutAValue, AreRefusedAndLeaveTheCell) {
  Answer("N01TE*", GetParam().reply);
  Cell cell = GetParam().type == 'L' ? FloatCell(21.0f) : WordCell(21);
  const Cell before = cell;
  LdiGateIo io = Gate(1, kInt, GetParam().type, -1, cell);
  EXPECT_EQ(Read(io), 1);
  EXPECT_EQ(fake::Writes(), Texts{"N01TE*"});
  EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleRead(), ret val is 1"});
  EXPECT_EQ(cell, before);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RepliesWithoutAValue,
    testing::Values(NoValue{'L', " #####\r\n"}, NoValue{'L', "-#\r\n"}, NoValue{'L', " \r\n"},
                    NoValue{'L', "-\r\n"}, NoValue{'L', " abc\r\n"}, NoValue{'W', " #12\r\n"},
                    NoValue{'W', " \r\n"}, NoValue{'W', "- 5\r\n"}, NoValue{'W', " 4294967296\r\n"},
                    // Numbers a controller does not send: no value either.
                    NoValue{'L', " nan\r\n"}, NoValue{'L', "-nan\r\n"}, NoValue{'L', " inf\r\n"},
                    NoValue{'L', " infinity\r\n"}, NoValue{'L', " 1e39\r\n"},
                    NoValue{'L', " 1e3\r\n"}, NoValue{'L', " 0x20\r\n"}, NoValue{'W', " 0x20\r\n"},
                    NoValue{'W', " 1e3\r\n"}, NoValue{'L', " +5\r\n"}, NoValue{'L', " 1.2.3\r\n"},
                    NoValue{'L', " 12.5x\r\n"}, NoValue{'L', " 12 5\r\n"}, NoValue{'L', " .\r\n"},
                    NoValue{'W', "--5\r\n"}, NoValue{'L', " \t12\r\n"},
                    // A sign after the blanks, once, and right before the digits.
                    NoValue{'L', " - 5\r\n"}, NoValue{'L', "  --5\r\n"}, NoValue{'W', " -\r\n"},
                    NoValue{'L', " 5-\r\n"}, NoValue{'L', "- -5\r\n"}));

// A break or a framing error on the line reads as a NUL: a reply with one is
// damaged, wherever it stands, and gives no value.
TEST_F(ReadTransaction, ANulAnywhereInAReplyGivesNoValue) {
  using namespace std::string_literals;
  const struct {
    uint32_t param, type;
    std::string reply;
    int32_t result;
  } cases[] = {
      {kSet, 'L', " 12\0.5\r\n"s, 1},
      {kSet, 'L',
       " 1\0"
       "999\r\n"s,
       1},
      {kSet, 'L', " 12.5\0\r\n"s, 1},
      {kSet, 'L',
       " \0"
       "12\r\n"s,
       1},
      {kInt, 'W',
       " 12\0"
       "34\r\n"s,
       1},
      {kInt, 'W',
       "-\0"
       "5\r\n"s,
       1},
      {kInt, 'W', "\0 12\r\n"s, 2},  // no blank or '-' first: invalid, and retried
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    const std::string frame = c.param == kSet ? "N01TB*" : "N01TE*";
    AnswerAlways(frame, c.reply);
    AnswerAlways("N01TA*", " 20.0\r\n");
    Cell cell = c.type == 'L' ? FloatCell(21.0f) : WordCell(21);
    const Cell before = cell;
    LdiGateIo io = Gate(1, c.param, c.type, -1, cell);
    EXPECT_EQ(Read(io), c.result);
    EXPECT_EQ(cell, before);
  }
}

// A reply refused for a "#" (or any reply without a value) answers its frame;
// a second line behind it, within the time-out, is heard before the next frame
// goes (its window must close first), never taken for the next gate's answer.
class RefusedThenMore : public ReadTransaction, public testing::WithParamInterface<uint16_t> {};

TEST_P(RefusedThenMore, TheLineBehindARefusedReplyIsNeverCredited) {
  ws.frameGap = GetParam();
  SioSetReadTimeout(ws.portHandle, 10);  // 100 ms
  fake::DeviceOf(ws.portHandle).responder = [](const std::string& frame) {
    if (frame == "N01TB*") {
      fake::Arrive("COM1", fake::NowMs() + 60, " 99.5\r\n");
      return std::string(" #12\r\n");
    }
    // Node 2 answers 50 ms after its frame: were its frame not to wait for node
    // 1's window, the line 60 ms behind the refused reply would come first.
    if (frame == "N02TB*") fake::Arrive("COM1", fake::NowMs() + 50, " 102.0\r\n");
    return std::string();
  };
  Cell first = FloatCell(1.0f);
  LdiGateIo firstGate = Gate(1, kSet, 'L', -1, first);
  EXPECT_EQ(Read(firstGate), 1);
  EXPECT_EQ(first, FloatCell(1.0f));
  Cell second = FloatCell(2.0f);
  LdiGateIo secondGate = Gate(2, kSet, 'L', -1, second);
  EXPECT_EQ(Read(secondGate), 0);
  EXPECT_EQ(second, FloatCell(102.0f));
  EXPECT_EQ(PendingInput(), "");
}

INSTANTIATE_TEST_SUITE_P(Gaps, RefusedThenMore, testing::Values(0, 100));

// A two-wire adapter without echo suppression hands back every frame sent.
TEST_F(ReadTransaction, AnEchoOfTheFrameIsSkippedAndTheReplyBehindItRead) {
  fake::DeviceOf(ws.portHandle).responder = [](const std::string& frame) {
    if (frame == "N01TB*") return frame + " 150.0\r\n";
    if (frame == "N02TB*") return frame;                          // echo, then no reply
    if (frame == "N03TB*") return std::string("N03TC* 7.0\r\n");  // not our frame: invalid
    return frame;
  };
  Cell cell = FloatCell(0.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(cell, FloatCell(150.0f));
  EXPECT_TRUE(LogTexts().empty());

  Cell silent = FloatCell(5.0f);
  LdiGateIo silentGate = Gate(2, kSet, 'L', -1, silent);
  EXPECT_EQ(Read(silentGate), 2);  // the echo alone is no reply: the node test fails too
  EXPECT_EQ(silent, FloatCell(5.0f));

  ClearLog();
  Cell other = FloatCell(5.0f);
  LdiGateIo otherGate = Gate(3, kSet, 'L', -1, other);
  EXPECT_EQ(Read(otherGate), 2);
  EXPECT_EQ(LogTexts().front(), "LDIYY> DoRead() Read reply invalid retry 1");
  EXPECT_EQ(other, FloatCell(5.0f));

  // A write's echo waits in the input and is discarded before the next frame,
  // without being taken for a late reply.
  ClearLog();
  Cell value = FloatCell(150.0f);
  LdiGateIo writeGate = Gate(1, kSet, 'L', -1, value);
  ws.frameGap = 0;
  EXPECT_EQ(Write(writeGate), 0);
  EXPECT_EQ(PendingInput(), "N01VB0150*");
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(cell, FloatCell(150.0f));
  EXPECT_TRUE(LogTexts().empty());
}

// A workspace the host never started (here all 0xFF): its handle names no port
// of ours, so the read and the write fail at once, with no gap of 65.5 s.
TEST_F(ReadTransaction, AHandleThatNamesNoPortFailsAtOnce) {
  std::memset(&ws, 0xFF, sizeof ws);
  Cell cell = FloatCell(1.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(Read(io), 2);
  // No port: no call failed, so no cause.
  EXPECT_EQ(LogTexts(), (Texts{"LDIYY> Send() Unable to send message.",
                               "LDIYY> DoRead() Send request error retry 1 for gate 2",
                               "LDIYY> Send() Unable to send message.",
                               "LDIYY> DoRead() Send request error retry 2 for gate 2",
                               "LDIYY> Send() Unable to send message.",
                               "LDIYY> DoRead() Send request error retry 3 for gate 2",
                               "LDIYY> SingleRead(), ret val is 2"}));
  FillDefaultResolution(ws);  // so that the write gets as far as its frame
  EXPECT_EQ(Write(io), 2);
  EXPECT_EQ(fake::NowMs(), 0u);
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_EQ(cell, FloatCell(1.0f));
}

// The time of every wait of a read that fails, on the fake's clock: a frame
// goes out once its gap has passed and the line has been quiet for the reply
// time-out (40 ms) since the last failed reply; each frame holds RTS 16 ms.
// On a port opened a while ago: within a read no answer is given up, so its
// frames wait only for the previous window to close, and for the gap.
TEST_F(ReadTransaction, AFailingReadWaitsOnlyWhatTheLineAsks) {
  const struct {
    const char* what;
    uint16_t gap;
    bool tmpAnswers;
    std::vector<uint64_t> frames;  // when each frame went out, from the call
    uint64_t end;
  } cases[] = {
      // Four frames, each with its gap, 16 ms and a time-out: 4 x 156.
      {"silent node, gap 100", 100, false, {100, 256, 412, 568}, 624},
      // Below the time-out each frame waits for the window before it: 16 + 40.
      {"silent node, gap 0", 0, false, {0, 56, 112, 168}, 224},
      // The node test answers at once: one time-out less (its answer stays, so last).
      {"unanswered parameter, gap 100", 100, true, {100, 256, 372, 528}, 584},
      // After the node test's quick answer its window still closes first: 96 + 56.
      {"unanswered parameter, gap 20", 20, true, {20, 96, 152, 228}, 284},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::AdvanceMs(1000);
    ws.frameGap = c.gap;
    if (c.tmpAnswers) AnswerAlways("N01TA*", " 85.0\r\n");
    Cell cell = FloatCell(21.0f);
    LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
    EXPECT_EQ(Read(io), c.tmpAnswers ? 1 : 2);
    std::vector<uint64_t> frames;
    for (const fake::Call& write : fake::CallsOf(fake::Op::Write))
      frames.push_back(write.atMs - 1000);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(fake::NowMs() - 1000, c.end);
    EXPECT_EQ(cell, FloatCell(21.0f));
  }
}

// A controller slower than the 40 ms time-out: every reply 60 ms after its
// frame, the sixth 110 ms, beyond every window the driver promises. That one
// may be taken by a later frame; the values after it never shift.
class Cascade : public ReadTransaction, public testing::WithParamInterface<uint16_t> {
 protected:
  static constexpr char kLateness[] =
      "LDIYY> AwaitQuietLine() replies come 59 ms after their frame";
  // Each frame's own value: SET of node n is 100 + n, TMP is n.
  void AnswerLate(std::function<uint64_t(int frame)> delay) {
    fake::DeviceOf(ws.portHandle).responder = [delay,
                                               frames = 0](const std::string& frame) mutable {
      const int node = std::stoi(frame.substr(1, 2));
      const int value = frame.substr(3) == "TB*" ? 100 + node : node;
      fake::Arrive("COM1", fake::NowMs() + delay(++frames), " " + std::to_string(value) + "\r\n");
      return std::string();
    };
  }
};

TEST_P(Cascade, OneReplyBeyondEveryWindowShiftsAtMostOneValue) {
  ws.frameGap = GetParam();
  AnswerLate([](int frame) { return frame == 6 ? 110 : 60; });
  int wrong = 0;
  for (uint32_t node = 1; node <= 20; ++node) {
    Cell cell = FloatCell(-1.0f);
    LdiGateIo io = Gate(node, kSet, 'L', -1, cell);
    if (Read(io) == 0 && cell != FloatCell(100.0f + static_cast<float>(node))) ++wrong;
  }
  EXPECT_LE(wrong, 1);
  // The lateness heard is told once: 60 ms after the write, 59 after the last byte was seen out.
  const Texts log = LogTexts();
  EXPECT_EQ(std::count(log.begin(), log.end(), kLateness), 1);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Cascade, testing::Values(0, 20));

// Once replies come in time again, 16 first replies in time in a row give the
// late window back its start, and say so once.
TEST_P(Cascade, ALineThatRecoversGetsItsLateWindowBack) {
  ws.frameGap = GetParam();
  bool late = true;
  AnswerLate([&late](int) { return late ? 120 : 5; });
  Cell cell = FloatCell(-1.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  EXPECT_EQ(cell, FloatCell(Read(io) == 0 ? 101.0f : -1.0f));
  late = false;
  // The late answers come and wait; when they came is not known, so they are no lateness.
  fake::AdvanceMs(1000);
  for (int read = 1; read <= 17; ++read) {
    SCOPED_TRACE(read);
    ClearLog();
    EXPECT_EQ(Read(io), 0);
    EXPECT_EQ(cell, FloatCell(101.0f));
    const Texts expected =
        read == 16 ? Texts{"LDIYY> ReadReply() 16 first replies in time: the late window is back to "
                           "95 ms"}
                   : Texts{};
    EXPECT_EQ(LogTexts(), expected);
  }
}

TEST_F(ReadTransaction, WordReplyOfThirtyTwoBitsIsTakenModuloTheWord) {
  Answer("N01TE*", " 4294967295\r\n");
  Cell cell = WordCell(0);
  LdiGateIo io = Gate(1, kInt, 'W', -1, cell);
  EXPECT_EQ(Read(io), 0);
  EXPECT_EQ(cell, WordCell(0xFFFF));
}

// Records the parser never makes: refused with 1 before the line is touched.
TEST_F(ReadTransaction, RecordsOutOfRangeAreRefusedBeforeAnythingIsSent) {
  struct Bad {
    uint32_t node, param, type;
    int32_t bit;
  } const cases[] = {{0, kSet, 'L', -1},
                     {100, kSet, 'L', -1},
                     {0xFFFFFFFF, kSet, 'L', -1},
                     {1, 28, 'L', -1},
                     {1, 0xFFFFFFFF, 'W', -1},
                     {1, kOst, 'W', 4},
                     {1, kOst, 'W', -2},
                     {1, kOst, 'W', 0x7FFFFFFF},
                     // A reply converts into a float or a word only.
                     {1, kSet, 'B', -1},
                     {1, kSet, 'X', -1},
                     {1, kSet, 'l', -1},
                     {1, kInt, 0, -1}};
  for (const Bad& c : cases) {
    fake::ClearCalls();
    ClearLog();
    Stale(" 1\r\n");
    Cell cell = WordCell(5);
    LdiGateIo io = Gate(c.node, c.param, c.type, c.bit, cell);
    EXPECT_EQ(Read(io), 1) << c.node << " " << c.param << " " << c.type << " " << c.bit;
    EXPECT_TRUE(fake::Writes().empty())
        << c.node << " " << c.param << " " << c.type << " " << c.bit;
    EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleRead(), ret val is 1"});
    EXPECT_EQ(cell, WordCell(5));
  }
}

TEST_F(ReadTransaction, MissingWorkspaceRecordOrCellIsRefused) {
  Cell cell = WordCell(5);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  CallsMissingAPart calls(ws, io, LDI_OP_SINGLE_READ);
  for (LdiCall* call : {&calls.noWorkspace, &calls.noRecord, &calls.noCell}) {
    ClearLog();
    EXPECT_EQ(LdiMain(call), 1);
    EXPECT_EQ(LogTexts(), Texts{"LDIYY> SingleRead(), ret val is 1"});
  }
  EXPECT_TRUE(fake::Calls().empty());
}

// A controller that answers each frame with its own value, but later than the
// 40 ms time-out: no read may take one of those replies for another frame's.
class LateReplies : public ReadTransaction, public testing::WithParamInterface<uint16_t> {
 protected:
  void AnswerEveryFrameLate(uint64_t lateMs) {
    fake::DeviceOf(ws.portHandle).responder = [lateMs](const std::string& frame) {
      static const std::map<std::string, std::string> values = {
          {"N01TA*", " 21.0\r\n"}, {"N01TB*", " 101.0\r\n"}, {"N02TB*", " 102.0\r\n"}};
      const auto value = values.find(frame);
      if (value != values.end()) fake::Arrive("COM1", fake::NowMs() + lateMs, value->second);
      return std::string();
    };
  }
};

TEST_P(LateReplies, AreNeverCreditedToAnyGate) {
  ws.frameGap = GetParam();
  AnswerEveryFrameLate(60);
  const struct {
    uint32_t node, param;
    float value;
  } gates[] = {{1, kTmp, 21.0f}, {1, kSet, 101.0f}, {2, kSet, 102.0f}};
  for (const auto& gate : gates) {
    Cell cell = FloatCell(-1.0f);
    LdiGateIo io = Gate(gate.node, gate.param, 'L', -1, cell);
    const int32_t result = Read(io);
    // A retry may take its own earlier attempt's answer; another gate's, never.
    EXPECT_EQ(cell, FloatCell(result == 0 ? gate.value : -1.0f))
        << "node " << gate.node << " parameter " << gate.param;
  }
  const Texts log = LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "LDIYY> AwaitQuietLine() replies come 59 ms after their frame"),
            log.end());
}

INSTANTIATE_TEST_SUITE_P(Gaps, LateReplies, testing::Values(100, 0));

// The answer to the last attempt of one read comes late: with gap 0 it would
// land in the next read's frame, were it not waited out.
TEST_F(ReadTransaction, LateAnswerToTheLastAttemptDoesNotReachTheNextRead) {
  ws.frameGap = 0;
  Answer("N01TA*", "", 2);
  fake::DeviceOf(ws.portHandle).responder = [this, tries = 0](const std::string& frame) mutable {
    if (frame == "N01TA*" && ++tries == 3) fake::Arrive("COM1", fake::NowMs() + 60, " 21.0\r\n");
    if (frame == "N02TB*") fake::Arrive("COM1", fake::NowMs() + 5, " 102.0\r\n");
    return std::string();
  };
  Cell tmp = FloatCell(-1.0f);
  LdiGateIo tmpGate = Gate(1, kTmp, 'L', -1, tmp);
  EXPECT_EQ(Read(tmpGate), 2);
  Cell set = FloatCell(-1.0f);
  LdiGateIo setGate = Gate(2, kSet, 'L', -1, set);
  EXPECT_EQ(Read(setGate), 0);
  EXPECT_EQ(set, FloatCell(102.0f));
}

TEST_F(ReadTransaction, ConversionRefusesAnyOperationButSingleRead) {
  Answer("N01TB*", " 12.5\r\n");
  Cell cell = FloatCell(21.0f);
  LdiGateIo io = Gate(1, kSet, 'L', -1, cell);
  LdiCall call = CallRecord(&ws, 0, LDI_OP_BLOCK_READ, &io);
  EXPECT_EQ(DoRead(&call, LDI_OP_BLOCK_READ), 1);
  EXPECT_EQ(fake::Writes(), Texts{"N01TB*"});
  EXPECT_EQ(LogTexts(), Texts{"LDIYY> Blocks not supported."});
  EXPECT_EQ(cell, FloatCell(21.0f));
}

}  // namespace
}  // namespace tcudv::test
