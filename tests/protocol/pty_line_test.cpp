// The line's guarantee on a real pseudo-terminal, case by case, through
// LdiMain: in-time answers never shift a value; one stray line, or one answer
// beyond every window, shifts at most one value; a controller slower than the
// time-out gives another gate's value at most once, before the port has heard
// its lateness, and never after. Every case counts the values handed with
// result 0 that are not their gate's own, and checks that a failed read leaves
// the cell as it was. On a failure the record (the driver's log and the
// controller's transcript) is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_host.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;

// Every line tells which frame it answers: SET of node n answers 100 + n, its
// TMP (the node test) n + 0.5, and a line no read asks for a value of its own.
float SetValue(int node) {
  return 100.0f + static_cast<float>(node);
}

std::string Line(float value) {
  char line[32];
  std::snprintf(line, sizeof line, " %.1f\r\n", value);
  return line;
}

std::string SetAddress(int node) {
  char address[16];
  std::snprintf(address, sizeof address, "%02dSET", node);
  return address;
}

std::string Frame(int node, const char* command) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "N%02d%s*", node, command);
  return frame;
}

const uint8_t kUntouched[4] = {0xA5, 0x5A, 0xC3, 0x3C};

struct Tally {
  int right = 0;
  int wrong = 0;
  int failed = 0;
  std::string wrongs;  // which gate was handed what
};

class PtyLine : public PtyHost {
 protected:
  // SET and TMP of nodes 1 to `nodes` answer, each with its own value.
  void ScriptNodes(int nodes) {
    for (int node = 1; node <= nodes; ++node) {
      controller_.Answer(Frame(node, "TB"), Line(SetValue(node)));
      controller_.Answer(Frame(node, "TA"), Line(static_cast<float>(node) + 0.5f));
    }
  }

  // Reads SET of `node` and counts what it gave.
  void ReadSet(int node, Tally& tally) {
    const std::string address = SetAddress(node);
    uint8_t cell[4];
    std::memcpy(cell, kUntouched, sizeof cell);
    LdiGateIo io = Gate(address.c_str(), LDI_KIND_FLOAT, cell);
    const int32_t result = Read(io);
    if (result == 0) {
      if (FloatOf(cell) == SetValue(node)) {
        ++tally.right;
      } else {
        ++tally.wrong;
        tally.wrongs += address + " was handed " + std::to_string(FloatOf(cell)) + "\n";
      }
      return;
    }
    ++tally.failed;
    EXPECT_TRUE(result == 1 || result == 2) << address << " result " << result;
    EXPECT_EQ(std::memcmp(cell, kUntouched, sizeof cell), 0)
        << address << ": a failed read changed the cell";
  }

  // SET of nodes 1, 2, ... `nodes`, 1, 2, ...: the read before is always another gate's.
  Tally ReadRound(int reads, int nodes) {
    Tally tally;
    for (int i = 0; i < reads; ++i) ReadSet(i % nodes + 1, tally);
    return tally;
  }

  // Whether a loaded machine held the controller up: it took in two frames
  // within a few ms, where the driver sends them a reply window apart. Reads
  // may then fail; a value may never be wrong.
  bool ControllerHeldUp() {
    std::istringstream rows(controller_.Transcript());
    std::string row;
    long long last = -1000;
    while (std::getline(rows, row)) {
      long long ms = 0;
      char direction[8] = {};
      if (std::sscanf(row.c_str(), "%lld ms %7s", &ms, direction) != 2) continue;
      if (std::strcmp(direction, "in") != 0) continue;
      if (ms - last < 10) return true;
      last = ms;
    }
    return false;
  }

  // The counts go into the test's record (--gtest_output=xml), to compare runs.
  static void Keep(const Tally& tally) {
    RecordProperty("right", tally.right);
    RecordProperty("wrong", tally.wrong);
    RecordProperty("failed", tally.failed);
  }
};

// A controller slower than the reply time-out (40 ms), every answer D ms after
// its frame. At the default gap its first late answer comes while the driver
// listens before the node test's frame, or is taken by the node test, which
// hands no value: no value may be another gate's. Reads may fail, as at 70 ms,
// where every answer is heard in the next gap and not taken. At gap 0 the
// first late answer may be taken before the port has heard its lateness: once.
// Four reads of four gates: a driver that credits late answers shifts three.
struct SlowCase {
  int delayMs;
  uint16_t gap;
  int maxWrong;
};

void PrintTo(const SlowCase& c, std::ostream* out) {
  *out << "answers " << c.delayMs << " ms after the frame at gap " << c.gap;
}

class PtySlowController : public PtyLine, public testing::WithParamInterface<SlowCase> {};

TEST_P(PtySlowController, GivesAnotherGatesValueAtMostOnce) {
  const SlowCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ws_.frameGap = c.gap;
  ScriptNodes(4);
  controller_.AnswerLate(c.delayMs);
  const Tally tally = ReadRound(4, 4);
  Keep(tally);
  EXPECT_LE(tally.wrong, c.maxWrong) << tally.wrongs << Record();
}

INSTANTIATE_TEST_SUITE_P(Delays, PtySlowController,
                         testing::Values(SlowCase{70, 100, 0}, SlowCase{150, 100, 0},
                                         SlowCase{200, 100, 0}, SlowCase{500, 100, 1},
                                         SlowCase{70, 0, 1}, SlowCase{150, 0, 1},
                                         SlowCase{200, 0, 1}, SlowCase{500, 0, 1}),
                         [](const testing::TestParamInfo<SlowCase>& info) {
                           return "D" + std::to_string(info.param.delayMs) + "Gap" +
                                  std::to_string(info.param.gap);
                         });

// A controller whose lateness changes: its first answer 60 ms after its frame,
// every later one 150 ms, at gap 0 and a 40 ms time-out. What the first answer
// showed of its lateness must not make the driver give up a later answer that
// is still coming: no more than one value may be another gate's.
TEST_F(PtyLine, AControllerWhoseLatenessGrowsShiftsAtMostOneValue) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ws_.frameGap = 0;
  ScriptNodes(4);
  controller_.AnswerLate(150);
  controller_.AnswerFrameLate(1, 60);
  const Tally tally = ReadRound(8, 4);
  Keep(tally);
  EXPECT_LE(tally.wrong, 1) << tally.wrongs << Record();
}

// A slow controller (150 ms at a 40 ms time-out, the default gap) and one stray
// line 20 ms after the second frame, which the node test takes: two faults,
// and still the values after them stay their gates' own.
TEST_F(PtyLine, ASlowControllerAndAStrayLineShiftAtMostOneValue) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ScriptNodes(4);
  controller_.AnswerLate(150);
  controller_.SendAfterFrame(2, 20, Line(999.0f));
  const Tally tally = ReadRound(8, 4);
  Keep(tally);
  EXPECT_LE(tally.wrong, 1) << tally.wrongs << Record();
}

// Answers in time (60 ms at a 100 ms time-out) and one unasked line 10 ms after
// the fourth frame, 50 ms before that frame's answer: the fourth read takes the
// stray, as nothing can tell it from an answer; no read after it may take the
// answer of the read before.
class PtyStrayLine : public PtyLine, public testing::WithParamInterface<uint16_t> {};

TEST_P(PtyStrayLine, ShiftsAtMostOneValue) {
  ASSERT_NO_FATAL_FAILURE(Open(10));
  ws_.frameGap = GetParam();
  ScriptNodes(7);
  controller_.AnswerLate(60);
  controller_.SendAfterFrame(4, 10, Line(999.0f));
  const int reads = 21;
  const Tally tally = ReadRound(reads, 7);
  Keep(tally);
  EXPECT_LE(tally.wrong, 1) << tally.wrongs << Record();
  // 55 ms to spare on every answer: the line works.
  if (!ControllerHeldUp()) {
    EXPECT_GE(tally.right, reads - 2) << Record();
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, PtyStrayLine, testing::Values(0, 20, 100));

// A read that fails at gap 0 (node 1 answers TMP, never SET), and the answer to
// its last attempt 25 ms after that attempt gave up (15 ms hold + 100 ms
// time-out + 25 ms). The host closes the port and opens it again at once: the
// next read, another gate's, never takes that old line, though its frame could
// go before the line comes and its own answer (40 ms after its frame, in time
// by 75 ms) after it.
enum class Reopen { kReOpenCom, kChangeLdiParams };

void PrintTo(Reopen reopen, std::ostream* out) {
  *out << (reopen == Reopen::kReOpenCom ? "CloseCom, ReOpenCom" : "CloseCom, ChangeLdiParams");
}

class PtyReopen : public PtyLine, public testing::WithParamInterface<Reopen> {};

TEST_P(PtyReopen, ALineFromBeforeIsNeverBelieved) {
  ASSERT_NO_FATAL_FAILURE(Open(10));
  ws_.frameGap = 0;
  controller_.Answer("N01TA*", Line(1.5f));
  controller_.Answer("N02TB*", Line(SetValue(2)));
  controller_.AnswerLate("N02TB*", 40);
  controller_.SendAfterFrame(4, 140, Line(777.0f));
  Tally before;
  ReadSet(1, before);
  ASSERT_EQ(before.failed, 1);
  ASSERT_EQ(controller_.Frames(), (Texts{"N01TB*", "N01TA*", "N01TB*", "N01TB*"}))
      << "the fourth frame is not the read's last attempt\n"
      << Record();

  ASSERT_EQ(Call(LDI_OP_CLOSE_COM, nullptr), 0);
  if (GetParam() == Reopen::kReOpenCom) {
    ASSERT_EQ(Call(LDI_OP_RE_OPEN_COM, nullptr), 0);
  } else {
    LdiPortParams params = PortParamsFor(controller_.PortName());
    ASSERT_EQ(Call(LDI_OP_CHANGE_LDI_PARAMS, &params), 0);
  }
  // The port still reads: a read whose frame a loaded machine held up past its
  // answer may fail (never give the old line), so up to three are made.
  Tally after;
  for (int read = 0; read < 3 && after.right == 0 && after.wrong == 0; ++read) ReadSet(2, after);
  EXPECT_EQ(after.wrong, 0) << after.wrongs << Record();
  EXPECT_EQ(after.right, 1) << Record();
  EXPECT_NE(controller_.Transcript().find(" 777.0"), std::string::npos)
      << "the old answer never came\n"
      << Record();
}

INSTANTIATE_TEST_SUITE_P(Operations, PtyReopen,
                         testing::Values(Reopen::kReOpenCom, Reopen::kChangeLdiParams),
                         [](const testing::TestParamInfo<Reopen>& info) {
                           return info.param == Reopen::kReOpenCom ? "ReOpenCom"
                                                                   : "ChangeLdiParams";
                         });

// Lines that look like replies every 70 ms at a 100 ms time-out: the line never
// goes quiet, so no frame goes out and no babbled line can be taken for a
// value. 30 ms to spare for the controller thread's pace. Each attempt fails
// as the line's failure, with a line of its own, within its bound (the wait
// before the frame and 1 s); once the babbling stops the gate reads again.
TEST_F(PtyLine, ABabblingLineKeepsEveryFrameBack) {
  ASSERT_NO_FATAL_FAILURE(Open(10));
  ScriptNodes(1);
  controller_.Babble(70, Line(55.5f));
  Tally babbling;
  const auto start = Clock::now();
  ReadSet(1, babbling);
  const auto elapsed = Clock::now() - start;
  controller_.StopBabbling();
  EXPECT_EQ(babbling.failed, 1) << Record();
  EXPECT_TRUE(controller_.Frames().empty()) << Record();
  EXPECT_LT(elapsed, std::chrono::seconds(10));

  Texts shown;  // the count of bytes discarded varies with the pace; SET is parameter 2
  for (const auto& [level, text] : CapturedLog()) {
    if (text == "LDIYY> Send() EscapeCommFunction() failed") continue;
    const size_t count = text.find("discarded: ");
    EXPECT_EQ(level, 8) << text;
    shown.push_back(count == std::string::npos ? text : text.substr(0, count) + "discarded: N");
  }
  const std::string notQuiet =
      "LDIYY> AwaitQuietLine() line not quiet, frame not sent, bytes discarded: N";
  EXPECT_EQ(shown, (Texts{notQuiet, "LDIYY> DoRead() Send request error retry 1 for gate 2",
                          notQuiet, "LDIYY> DoRead() Send request error retry 2 for gate 2",
                          notQuiet, "LDIYY> DoRead() Send request error retry 3 for gate 2",
                          "LDIYY> SingleRead(), ret val is 2"}))
      << Record();

  Tally quiet;
  ReadSet(1, quiet);
  EXPECT_EQ(quiet.right, 1) << Record();
}

// A controller that answers every write 120 ms after it, at the default gap and
// a 40 ms time-out: the first answer comes as the next read's frame goes, beyond
// every window the port knows, and may be taken once; from then on the port
// waits for it. Reads are answered 20 ms after their frame, as a controller
// takes a frame in and answers at 9600 baud, so the write's answer comes first.
TEST_F(PtyLine, LateWriteAnswersShiftAtMostOneValue) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  ScriptNodes(6);
  controller_.AnswerLate(20);
  for (int node = 1; node <= 6; ++node) {
    controller_.Answer(Frame(node, "VB0150"), Line(-1.0f));
    controller_.AnswerLate(Frame(node, "VB0150"), 120);
  }
  Tally tally;
  for (int node = 1; node <= 6; ++node) {
    const std::string address = SetAddress(node);
    uint8_t cell[4];
    const float value = 150.0f;
    std::memcpy(cell, &value, sizeof cell);
    LdiGateIo io = Gate(address.c_str(), LDI_KIND_FLOAT, cell);
    EXPECT_EQ(Write(io), 0) << address;
    ReadSet(node, tally);
  }
  Keep(tally);
  ASSERT_EQ(controller_.Frames(1).at(0), "N01VB0150*") << "the script answers no such write";
  EXPECT_LE(tally.wrong, 1) << tally.wrongs << Record();
  // 35 ms to spare on every read's answer: the line works.
  if (!ControllerHeldUp()) {
    EXPECT_GE(tally.right, 4) << Record();
  }
}

}  // namespace
}  // namespace tcudv::test
