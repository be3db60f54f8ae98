// The line's rules, a row a rule, on the fake's virtual clock: frames sent
// through Send with what they are for, the controller's answers (or none) at
// their time, lines taken through ReadReply and told to the rules as a read
// tells them. Each row says when each frame went and what each read got.
#include "serial/line_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake/fake_comm.h"
#include "serial/line.h"
#include "serial/sio.h"
#include "serial_test_support.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

using Lines = std::vector<std::string>;

constexpr int kNone = -1;
constexpr int32_t kNoRead = -1;
constexpr uint32_t kTimeoutMs = 40;

struct Frame {
  FrameKind kind;
  const char* bytes;
  uint16_t gap;
  int answerAt;     // ms after the frame's write when its answer comes; kNone: never
  uint32_t waited;  // ms from Send's call to the frame's write
  int32_t read;     // what ReadReply gives; kNoRead: no line is read (a write)
  const char* answer = " 1\r\n";
};

// Bytes that come unasked, ms after the row's first frame was written.
struct Unasked {
  int atMs;
  std::string bytes;
};

struct Row {
  const char* rule;
  std::vector<Frame> frames;
  std::vector<Unasked> unasked;
  Lines log;           // every line the rules told, in order (Send's RTS lines aside)
  bool fresh = false;  // the first frame follows the port's open at once
};

constexpr FrameKind kFirst = FrameKind::kReadFirst;
constexpr FrameKind kAgain = FrameKind::kReadAgain;
constexpr FrameKind kTest = FrameKind::kNodeTest;
constexpr FrameKind kWrite = FrameKind::kWrite;

const Row kRows[] = {
    {"an answer in time is believed; the next frame waits for its window to close",
     {{kFirst, "N01TB*", 0, 5, 0, REPLY_OK}, {kFirst, "N02TB*", 0, 5, 40, REPLY_OK}},
     {},
     {}},
    {"the gap counts from the call and overlaps the window",
     {{kFirst, "N01TB*", 0, 5, 0, REPLY_OK}, {kFirst, "N02TB*", 100, 5, 100, REPLY_OK}},
     {},
     {}},
    {"a retry may take its earlier attempt's answer",
     {{kFirst, "N01TB*", 0, 70, 0, REPLY_FAILED}, {kAgain, "N01TB*", 0, kNone, 0, REPLY_OK}},
     {},
     {}},
    {"another read's first frame waits until the owed answer is given up",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED}, {kFirst, "N02TB*", 0, 5, 40, REPLY_OK}},
     {},
     {}},
    {"the same gate's next read gives nothing up",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED}, {kFirst, "N01TB*", 0, 5, 0, REPLY_OK}},
     {},
     {}},
    {"the node test gives nothing up, and its line may be the gate's late answer",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED}, {kTest, "N01TA*", 0, 5, 0, REPLY_UNPROVEN}},
     {},
     {}},
    {"a retry after the node test cannot tell its line from the test's",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED},
      {kTest, "N01TA*", 0, 5, 0, REPLY_UNPROVEN},
      {kAgain, "N01TB*", 0, 5, 40, REPLY_UNPROVEN},
      {kAgain, "N01TB*", 0, 5, 40, REPLY_OK}},
     {},
     {}},
    {"a late answer heard while listening is told, and the line must then be quiet",
     {{kFirst, "N01TB*", 0, 70, 0, REPLY_FAILED}, {kFirst, "N02TB*", 0, 5, 54, REPLY_OK}},
     {},
     {"LDIYY> AwaitQuietLine() replies come 69 ms after their frame",
      "LDIYY> AwaitQuietLine() late bytes discarded: 4"}},
    {"a stray line after a believed answer holds the next frame back",
     {{kFirst, "N01TB*", 0, 5, 0, REPLY_OK}, {kFirst, "N02TB*", 0, 5, 54, REPLY_OK}},
     {{30, " 9\r\n"}},
     {"LDIYY> AwaitQuietLine() late bytes discarded: 4"}},
    {"a port just opened gives up what the line held, a late window after the open",
     {{kFirst, "N01TB*", 0, 5, 95, REPLY_OK}},
     {{20, " 9\r\n"}},
     {},
     true},
    {"the first frame after an open waits the late window, whatever it is",
     {{kWrite, "N01VB0150*", 0, kNone, 95, kNoRead}},
     {},
     {},
     true},
    {"a write's answer is owed: a read gives it up after the late window",
     {{kWrite, "N01VB0150*", 0, kNone, 0, kNoRead}, {kFirst, "N01TB*", 0, 5, 80, REPLY_OK}},
     {},
     {}},
    {"a write's answer heard is accounted for: the read waits one time-out of quiet after it",
     {{kWrite, "N01VB0150*", 0, 20, 0, kNoRead}, {kFirst, "N01TB*", 0, 5, 44, REPLY_OK}},
     {},
     {}},
    {"an adapter's echo of a write is no answer",
     {{kWrite, "N01VB0150*", 0, kNone, 0, kNoRead}, {kFirst, "N01TB*", 0, 5, 80, REPLY_OK}},
     {{1, "N01VB0150*"}},
     {}},
    {"the rest of a line too long to read is no new line",
     {{kFirst, "N01TB*", 0, 5, 0, REPLY_TOO_LONG, " 1234567890123456789012345678901234\r\n"},
      {kFirst, "N02TB*", 0, 5, 80, REPLY_OK}},
     {},
     {}},
    // Node 1 is dead, but the line after its answer was given up may be that
    // answer, 111 ms late: the next read of another node waits for the first
    // read's own answer, 166 ms after its frame. Nothing comes: from then on
    // given-up answers are taken for a dead node's, and cost nothing.
    {"the first line believed after a give-up is checked once",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED},
      {kFirst, "N02TB*", 0, 5, 40, REPLY_OK},
      {kFirst, "N03TB*", 0, 5, 151, REPLY_OK},
      {kFirst, "N01TB*", 0, kNone, 40, REPLY_FAILED},
      {kFirst, "N02TB*", 0, 5, 40, REPLY_OK},
      {kFirst, "N03TB*", 0, 5, 40, REPLY_OK},
      // An answer given up that comes after all, when none is owed, is told
      // as the given-up frame's; the window was too short, so the frame
      // waits the new one (448 ms) after the newest frame.
      {kFirst, "N01TB*", 0, 300, 40, REPLY_FAILED},
      {kFirst, "N02TB*", 0, 5, 40, REPLY_OK},
      {kFirst, "N02TB*", 300, 5, 433, REPLY_OK},
      // That wait was a give-up: the port is no longer suspect.
      {kFirst, "N03TB*", 0, 5, 40, REPLY_OK}},
     {},
     {"LDIYY> AwaitQuietLine() replies come 299 ms after their frame",
      "LDIYY> AwaitQuietLine() late bytes discarded: 4"}},
    // B's first frame gets no line; its retry takes a line 71 ms after it. A
    // controller late by more than the window that gave A's answer up would
    // send A's first: the line proves nothing, and A's frame is owed again.
    {"a retry's late line after a give-up may be a frame's given up",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED},
      {kFirst, "N02TB*", 0, 70, 40, REPLY_FAILED},
      {kAgain, "N02TB*", 0, kNone, 0, REPLY_UNPROVEN},
      {kFirst, "N03TB*", 0, 5, 235, REPLY_OK}},
     {},
     {}},
    {"a reply without a value answers its frame: nothing of it is owed",
     {{kFirst, "N01TB*", 0, 5, 0, REPLY_OK, " #12\r\n"}, {kFirst, "N02TB*", 0, 5, 40, REPLY_OK}},
     {},
     {}},
    // The node test's quick answer goes, in order, to the gate's silent first
    // frame; the retry's quick answer then looks 121 ms late for the test's
    // frame, beyond the window (which grows to 181 ms): lines may be on the
    // wrong frames. A stray line seems to bring the last answer in time, but
    // the next read waits the window after the newest frame all the same.
    {"a retry's line that no run explains makes the port suspect",
     {{kFirst, "N01TB*", 0, kNone, 0, REPLY_FAILED},
      {kTest, "N01TA*", 100, 5, 100, REPLY_UNPROVEN},
      {kAgain, "N01TB*", 100, 5, 100, REPLY_UNPROVEN},
      {kAgain, "N01TB*", 100, 5, 100, REPLY_OK},
      {kFirst, "N02TB*", 0, 5, 181, REPLY_OK}},
     {{430, " 9\r\n"}},
     {}},
    // The line after a give-up is on probation: taken as the given-up answer,
    // its own still owed; so the given-up answer that does come is told as
    // late by as much as that one would be.
    {"an answer later than every window is heard and told in the wait after the next read",
     {{kFirst, "N01TB*", 0, 300, 0, REPLY_FAILED},
      {kFirst, "N02TB*", 0, 5, 40, REPLY_OK},
      {kFirst, "N02TB*", 300, 5, 300, REPLY_OK}},
     {},
     {"LDIYY> AwaitQuietLine() replies come 203 ms after their frame",
      "LDIYY> AwaitQuietLine() late bytes discarded: 4"}},
};

class LineRules : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    fake::Reset();
    ClearLog();
    fake::AddDevice("COM1");
    ASSERT_EQ(SioOpen("COM1", &kLine, 0x0303, &handle), SIO_OK);
    ASSERT_EQ(SioSetReadTimeout(handle, kTimeoutMs / 10), 100);
    if (!GetParam().fresh) fake::AdvanceMs(1000);  // a port opened long ago
    fake::ClearCalls();
  }

  static constexpr LdiLineParams kLine{9600, 7, 0, 2};
  CommHandle handle = 0;
};

// The log without Send's lines about RTS and the queue query, which the fake's device answers.
Lines RulesLog() {
  Lines lines;
  for (const std::string& text : LogTexts()) {
    if (text.rfind("LDIYY> Send() ", 0) != 0) lines.push_back(text);
  }
  return lines;
}

TEST_P(LineRules, FramesGoAndLinesAreBelievedAsTheRuleSays) {
  const Row& row = GetParam();
  fake::Device& port = fake::DeviceNamed("COM1");
  uint64_t firstWrite = 0;
  for (size_t i = 0; i < row.frames.size(); ++i) {
    const Frame& frame = row.frames[i];
    SCOPED_TRACE("frame " + std::to_string(i + 1) + " " + frame.bytes);
    port.responder = [&](const std::string&) {
      if (firstWrite == 0) {
        firstWrite = fake::NowMs();
        for (const Unasked& u : row.unasked) fake::Arrive("COM1", firstWrite + u.atMs, u.bytes);
      }
      if (frame.answerAt != kNone)
        fake::Arrive("COM1", fake::NowMs() + frame.answerAt, frame.answer);
      return std::string();
    };
    const uint64_t called = fake::NowMs();
    const size_t writes = fake::CallsOf(fake::Op::Write).size();
    const auto length = static_cast<uint16_t>(std::string(frame.bytes).size());
    ASSERT_EQ(Send(frame.bytes, length, handle, frame.gap, frame.kind), SEND_OK);
    const auto all = fake::CallsOf(fake::Op::Write);
    ASSERT_EQ(all.size(), writes + 1);
    EXPECT_EQ(all.back().atMs - called, frame.waited);
    if (frame.read == kNoRead) continue;
    char reply[32];
    size_t textLength = 0;
    const int32_t result = ReadReply(reply, sizeof reply, handle, &textLength);
    EXPECT_EQ(result, frame.read);
    // A "#" in place of the number is the controller's reply without a value.
    if (result == REPLY_OK || result == REPLY_UNPROVEN) ReportReply(handle, frame.answer[1] != '#');
  }
  EXPECT_EQ(RulesLog(), row.log);
}

INSTANTIATE_TEST_SUITE_P(Rules, LineRules, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                           return "Rule" + std::to_string(info.index);
                         });

// A line that never goes quiet: bytes every 10 ms. The frame waits its gap and
// the bound (two time-outs, or ten where ten are under 1 s: 400 ms), and is
// then kept back; the attempt fails and says so.
TEST(LineRulesBound, ALineThatNeverGoesQuietKeepsTheFrameBack) {
  fake::Reset();
  ClearLog();
  fake::AddDevice("COM1").timeouts = CommTimeouts{0, 0, kTimeoutMs, 0, 0};
  const CommHandle handle = OpenOnFake("COM1");
  for (uint64_t ms = 10; ms <= 60000; ms += 10) fake::Arrive("COM1", ms, "x");
  EXPECT_EQ(Send("N01TB*", 6, handle, 100, kFirst), SEND_NOT_QUIET);
  EXPECT_TRUE(fake::Writes().empty());
  EXPECT_EQ(fake::NowMs(), 500u);
  const Lines log = LogTexts();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(
      log[0].rfind("LDIYY> AwaitQuietLine() line not quiet, frame not sent, bytes discarded: ", 0),
      0u)
      << log[0];
}

// Before a port closes, the answers owed are waited for: a late one comes
// within the late window and is discarded, and no later open of the line takes it.
TEST(LineRulesClose, AnswersOwedAreWaitedForBeforeTheClose) {
  fake::Reset();
  ClearLog();
  fake::AddDevice("COM1").timeouts = CommTimeouts{0, 0, kTimeoutMs, 0, 0};
  const CommHandle handle = OpenOnFake("COM1");
  fake::DeviceNamed("COM1").responder = [](const std::string&) {
    fake::Arrive("COM1", fake::NowMs() + 80, " 21.0\r\n");
    return std::string();
  };
  ASSERT_EQ(Send("N01TB*", 6, handle, 0, kFirst), SEND_OK);
  char reply[32];
  size_t length = 0;
  ASSERT_EQ(ReadReply(reply, sizeof reply, handle, &length), REPLY_FAILED);
  AwaitOwedAnswers(handle);
  EXPECT_GE(fake::NowMs(), 96u);  // the late window after the frame's last byte
  EXPECT_EQ(fake::DeviceNamed("COM1").input, "");
  EXPECT_EQ(LogTexts(), (Lines{"LDIYY> AwaitQuietLine() replies come 79 ms after their frame",
                               "LDIYY> AwaitQuietLine() late bytes discarded: 7"}));
}

// The ledger alone, event by event at explicit times.
class LedgerScript {
 public:
  LineLedger ledger{};

  // A frame that gets no line in its window (55 ms), after a give-up if asked.
  void Unanswered(uint32_t now, FrameKind kind, const char* frame, bool givesUp = false) {
    if (givesUp) {
      At(now).givesUp = true;
      OnLineEvent(ledger, LineEvent::kQuietWaitEnded, facts_);
    }
    LineFacts& sent = At(now);
    sent.kind = kind;
    sent.frame = frame;
    sent.length = 6;
    OnLineEvent(ledger, LineEvent::kFrameSent, sent);
    OnLineEvent(ledger, LineEvent::kReplyFailed, At(now + 55));
  }
  void LineHeard(uint32_t now) {
    At(now).linesBegun = 1;
    OnLineEvent(ledger, LineEvent::kBytesHeard, facts_);
  }
  void LineRead(uint32_t lineTick) {
    At(0).lineTick = lineTick;
    OnLineEvent(ledger, LineEvent::kReplyRead, facts_);
  }
  void LineTaken() { OnLineEvent(ledger, LineEvent::kReplyTaken, At(0)); }

 private:
  LineFacts& At(uint32_t now) {
    facts_ = LineFacts{};
    facts_.timeoutMs = kTimeoutMs;
    facts_.now = now;
    return facts_;
  }
  LineFacts facts_{};
};

// A line later than the late window for every owed frame, or a late line a
// retry takes, may be the answer of any frame given up within the lateness cap
// (2 s), however short the lateness it shows from the frames owed now: a
// controller 650 ms late answers A's frame 400 ms after B's. That frame is owed
// again, and the line no longer proves its own.
struct RevivalCase {
  const char* what;
  uint32_t aSent;  // A's frame, given up when B's read began; 0: none
  uint32_t bSent;  // B's first frame; its retry 56 ms later
  uint32_t line;
  bool proven;
  bool retry = true;   // B's retry takes the line; else its first frame does
  uint32_t heard = 0;  // the lateness the port heard before A, if any
};

TEST(LineLedgerEvents, ALineNoOwedFrameExplainsRevivesWhatWasGivenUpWithinTheCap) {
  const RevivalCase cases[] = {
      {"A within the window the line's lateness from B needs", 150, 300, 700, false},
      {"A beyond that window, within the cap", 50, 300, 700, false},
      {"A beyond the cap", 50, 2100, 2500, true},
      {"a late line a retry takes, A given up before the read", 50, 300, 380, false},
      {"nothing given up: the retry's line is B's own", 0, 300, 380, true},
      {"a line beyond the window that B's first frame takes", 50, 300, 500, false, false},
      {"a late line a retry takes, as late as the port has heard", 150, 300, 380, true, true, 80},
  };
  for (const RevivalCase& c : cases) {
    SCOPED_TRACE(c.what);
    LedgerScript script;
    if (c.heard != 0) {
      script.Unanswered(10, kFirst, "N05TB*");
      script.LineHeard(10 + c.heard);
    }
    if (c.aSent != 0) script.Unanswered(c.aSent, kFirst, "N01TB*");
    script.Unanswered(c.bSent, kFirst, "N02TB*", c.aSent != 0);
    if (c.retry) script.Unanswered(c.bSent + 56, kAgain, "N02TB*");
    script.LineRead(c.line);
    EXPECT_EQ(LineProven(script.ledger), c.proven);
  }
}

// A controller 500 ms late answers two reads back: A's frame was given up when
// C's read began, C's when B's did. The line B's retry takes is A's answer; it
// answers A, not C, and the window covers the 500 ms.
TEST(LineLedgerEvents, AnUnexplainedLineAnswersTheOldestFrameOfEveryGiveUp) {
  LedgerScript script;
  script.Unanswered(100, kFirst, "N01TB*");
  script.Unanswered(200, kFirst, "N03TB*", true);
  script.Unanswered(256, kAgain, "N03TB*");
  script.Unanswered(400, kFirst, "N02TB*", true);
  script.Unanswered(456, kAgain, "N02TB*");
  script.LineRead(600);
  EXPECT_FALSE(LineProven(script.ledger));
  script.LineTaken();
  EXPECT_GE(LateWindow(script.ledger, kTimeoutMs), 500u + 250u);  // the lateness and half of it
}

}  // namespace
}  // namespace tcudv::test
