// Reads and writes through LdiMain on a real pseudo-terminal: the driver opens
// the slave with ColdStart, a scripted controller answers on the master side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pty_host.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;

class PtyTransactions : public PtyHost {
 protected:
  // 200 ms per byte: the controller thread still answers in time on a machine
  // busy with sanitizers and other tests.
  void SetUp() override { Open(20); }
};

TEST_F(PtyTransactions, ReadsEachGateTypeOfSeveralNodes) {
  controller_.Answer("N01TB*", " 150.0\r\n");
  controller_.Answer("N12TC*", " 50.5\r\n");
  controller_.Answer("N02TE*", "-5\r\n");
  controller_.Answer("N03TW*", " 1101\r\n");

  uint8_t set[4] = {}, pwr[4] = {}, integral[4] = {0xA5, 0x5A, 0, 0}, ost[4] = {};
  LdiGateIo setGate = Gate("01SET", LDI_KIND_FLOAT, set);
  LdiGateIo pwrGate = Gate("12PWR", LDI_KIND_FLOAT, pwr);
  LdiGateIo intGate = Gate("02INT", LDI_KIND_ANALOG16, integral);
  LdiGateIo ostGate = Gate("03OST2", LDI_KIND_DIGITAL, ost);
  ASSERT_EQ(intGate.type, static_cast<uint32_t>('W'));
  ASSERT_EQ(ostGate.bit, 2);

  EXPECT_EQ(Read(setGate), 0);
  EXPECT_EQ(Read(pwrGate), 0);
  EXPECT_EQ(Read(intGate), 0);
  EXPECT_EQ(Read(ostGate), 0);
  EXPECT_EQ(controller_.Frames(), (Texts{"N01TB*", "N12TC*", "N02TE*", "N03TW*"}));
  EXPECT_EQ(FloatOf(set), 150.0f);
  EXPECT_EQ(FloatOf(pwr), 50.5f);
  EXPECT_EQ(WordOf(integral), 0xFFFB);
  EXPECT_EQ(integral[0], 0xA5);
  EXPECT_EQ(integral[1], 0x5A);
  EXPECT_EQ(WordOf(ost), 1);
  EXPECT_TRUE(TransactionLog().empty());
}

TEST_F(PtyTransactions, WritesEachCommandAndIgnoresWhatTheControllerSendsBack) {
  // Whatever a controller answers to a write waits in the input until the
  // next transaction empties it.
  for (const char* frame : {"N01VB0150*", "N05CS2*", "N07RG*", "N12VC050.5*"}) {
    controller_.Answer(frame, "-ack\r\n");
  }
  uint8_t set[4], ctr[4] = {0, 0, 2, 0}, reset[4] = {}, pwr[4];
  const float setValue = 150.0f, pwrValue = 50.5f;
  std::memcpy(set, &setValue, 4);
  std::memcpy(pwr, &pwrValue, 4);
  LdiGateIo setGate = Gate("01SET", LDI_KIND_FLOAT, set);
  LdiGateIo ctrGate = Gate("05CTR", LDI_KIND_ANALOG16, ctr);
  LdiGateIo resetGate = Gate("07A1R", LDI_KIND_DIGITAL, reset);
  LdiGateIo pwrGate = Gate("12PWR", LDI_KIND_FLOAT, pwr);

  EXPECT_EQ(Write(setGate), 0);
  EXPECT_EQ(Write(ctrGate), 0);
  EXPECT_EQ(Write(resetGate), 0);
  EXPECT_EQ(Write(pwrGate), 0);
  EXPECT_EQ(controller_.Frames(4), (Texts{"N01VB0150*", "N05CS2*", "N07RG*", "N12VC050.5*"}));

  controller_.Answer("N01TB*", " 150.0\r\n");
  uint8_t readBack[4] = {};
  LdiGateIo readGate = Gate("01SET", LDI_KIND_FLOAT, readBack);
  EXPECT_EQ(Read(readGate), 0);
  EXPECT_EQ(FloatOf(readBack), 150.0f);
  EXPECT_TRUE(TransactionLog().empty());
}

TEST_F(PtyTransactions, BitWriteReadsTheWordAndWritesItBack) {
  controller_.Answer("N02TE*", " 1010\r\n");
  uint8_t cell[4] = {0, 0, 7, 0};  // digit 7 into the units
  LdiGateIo io = Gate("02INT", LDI_KIND_ANALOG16, cell);
  io.bit = 0;  // a digit gate of a writable word, which the parser does not make
  EXPECT_EQ(Write(io), 0);
  EXPECT_EQ(controller_.Frames(2), (Texts{"N02TE*", "N02VE1017*"}));
  EXPECT_EQ(WordOf(cell), 7);
}

TEST_F(PtyTransactions, SilentNodeEndsWithTwoAfterTheNodeTest) {
  uint8_t cell[4] = {};
  LdiGateIo io = Gate("09SET", LDI_KIND_FLOAT, cell);
  EXPECT_EQ(Read(io), 2);
  EXPECT_EQ(controller_.Frames(), (Texts{"N09TB*", "N09TA*", "N09TA*", "N09TA*"}));
  EXPECT_EQ(TransactionLog(), (Texts{"LDIYY> DoRead() Read reply error retry 1 for gate 0",
                                     "LDIYY> DoRead() Read reply error retry 2 for gate 0",
                                     "LDIYY> DoRead() Read reply error retry 3 for gate 0",
                                     "LDIYY> DoRead() Test request error = PLC-comm. error",
                                     "LDIYY> SingleRead(), ret val is 2"}));
}

TEST_F(PtyTransactions, OneReadWithTheDefaultGapTakesAtLeast116Ms) {
  controller_.Answer("N01TA*", " 21.5\r\n");
  uint8_t cell[4] = {};
  LdiGateIo io = Gate("01TMP", LDI_KIND_FLOAT, cell);
  ASSERT_EQ(ws_.frameGap, 100);
  const auto start = Clock::now();
  EXPECT_EQ(Read(io), 0);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(elapsed, 116);  // the gap, a drain poll of 1 ms and 15 ms with RTS up
  EXPECT_EQ(FloatOf(cell), 21.5f);
}

// Every reply 300 ms after its frame, with the time-out at 200 ms: the reply
// comes about 84 ms after the driver gave up on it, with room either side for
// a busy machine. A retry may take its own earlier attempt's answer; none may
// ever be taken for another gate's.
class PtyLateReplies : public PtyTransactions, public testing::WithParamInterface<uint16_t> {};

TEST_P(PtyLateReplies, AreNeverCreditedToAnotherGate) {
  ASSERT_EQ(ws_.replyTimeout, 20);
  ws_.frameGap = GetParam();
  const struct {
    const char* address;
    const char* frame;
    float value;
  } gates[] = {
      {"01TMP", "N01TA*", 21.0f}, {"01SET", "N01TB*", 101.0f}, {"02SET", "N02TB*", 102.0f}};
  for (const auto& gate : gates) {
    char reply[32];
    std::snprintf(reply, sizeof reply, " %.1f\r\n", gate.value);
    controller_.Answer(gate.frame, reply);
  }
  controller_.AnswerLate(300);
  for (const auto& gate : gates) {
    uint8_t cell[4] = {};
    LdiGateIo io = Gate(gate.address, LDI_KIND_FLOAT, cell);
    const int32_t result = Read(io);
    if (result == 0) {
      EXPECT_EQ(FloatOf(cell), gate.value) << gate.address << " got another gate's value\n"
                                           << Record();
    } else {
      // 1 when the node test's own reply happened to come in time.
      EXPECT_TRUE(result == 1 || result == 2) << gate.address << " result " << result;
    }
  }
  const Texts log = TransactionLog();
  EXPECT_TRUE(std::any_of(
      log.begin(), log.end(),
      [](const std::string& line) { return line.find("replies come") != std::string::npos; }))
      << "the replies came in time: nothing was shown\n"
      << Record();
}

INSTANTIATE_TEST_SUITE_P(Gaps, PtyLateReplies, testing::Values(100, 0));

// A break or a framing error reads as a NUL: the damaged reply gives no value.
TEST_F(PtyTransactions, ANulInsideAReplyGivesNoValue) {
  using namespace std::string_literals;
  controller_.Answer("N01TB*", " 12\0.5\r\n"s);
  controller_.Answer("N02TB*",
                     " 1\0"
                     "999\r\n"s);
  controller_.Answer("N01TE*",
                     " 12\0"
                     "34\r\n"s);
  uint8_t set[4] = {1, 2, 3, 4}, other[4] = {1, 2, 3, 4}, integral[4] = {1, 2, 3, 4};
  LdiGateIo setGate = Gate("01SET", LDI_KIND_FLOAT, set);
  LdiGateIo otherGate = Gate("02SET", LDI_KIND_FLOAT, other);
  LdiGateIo intGate = Gate("01INT", LDI_KIND_ANALOG16, integral);
  for (LdiGateIo* io : {&setGate, &otherGate, &intGate}) {
    EXPECT_EQ(Read(*io), 1) << io->label;
    const uint8_t* cell = static_cast<const uint8_t*>(io->value);
    EXPECT_EQ(std::vector<uint8_t>(cell, cell + 4), (std::vector<uint8_t>{1, 2, 3, 4}))
        << io->label;
  }
}

// A refused reply (" #12") with a second line 60 ms behind it: that line falls
// in the next read's window (node 2 answers 100 ms after its frame) unless the
// line is made quiet first.
class PtyRefusedThenMore : public PtyTransactions, public testing::WithParamInterface<uint16_t> {};

TEST_P(PtyRefusedThenMore, TheLineBehindIsNeverCreditedToTheNextGate) {
  ws_.frameGap = GetParam();
  controller_.Answer("N01TB*", " #12\r\n");
  controller_.Answer("N02TB*", " 102.0\r\n");
  controller_.AnswerFrameLate(2, 100);
  uint8_t first[4] = {}, second[4] = {};
  LdiGateIo firstGate = Gate("01SET", LDI_KIND_FLOAT, first);
  LdiGateIo secondGate = Gate("02SET", LDI_KIND_FLOAT, second);
  EXPECT_EQ(Read(firstGate), 1);
  std::thread stray([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    controller_.SendUnasked(" 99.5\r\n");
  });
  EXPECT_EQ(Read(secondGate), 0);
  stray.join();
  EXPECT_EQ(FloatOf(second), 102.0f);
}

INSTANTIATE_TEST_SUITE_P(Gaps, PtyRefusedThenMore, testing::Values(0, 100));

// A two-wire adapter without echo suppression: every frame comes back first.
TEST_F(PtyTransactions, AnAdapterThatEchoesWorksForReadsAndWrites) {
  controller_.EchoFrames(true);
  controller_.Answer("N01TB*", " 150.0\r\n");
  controller_.Answer("N02TE*", "-5\r\n");
  uint8_t set[4] = {}, integral[4] = {}, silent[4] = {};
  LdiGateIo setGate = Gate("01SET", LDI_KIND_FLOAT, set);
  LdiGateIo intGate = Gate("02INT", LDI_KIND_ANALOG16, integral);
  EXPECT_EQ(Read(setGate), 0);
  EXPECT_EQ(FloatOf(set), 150.0f);
  EXPECT_EQ(Read(intGate), 0);
  EXPECT_EQ(WordOf(integral), 0xFFFB);

  const float value = 151.0f;
  std::memcpy(set, &value, sizeof value);
  EXPECT_EQ(Write(setGate), 0);
  EXPECT_EQ(Read(intGate), 0);  // the write's echo, left in the input, is no reply
  EXPECT_EQ(WordOf(integral), 0xFFFB);

  // The echo alone is no reply: a silent node still ends with 2.
  LdiGateIo silentGate = Gate("09SET", LDI_KIND_FLOAT, silent);
  EXPECT_EQ(Read(silentGate), 2);
  const Texts log = TransactionLog();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("invalid") != std::string::npos;
  }));

  // A line that begins with anything but our exact frame stays invalid.
  controller_.EchoFrames(false);
  controller_.Answer("N03TB*", "N03TC* 7.0\r\n");
  uint8_t other[4] = {};
  LdiGateIo otherGate = Gate("03SET", LDI_KIND_FLOAT, other);
  ClearLog();
  EXPECT_EQ(Read(otherGate), 2);
  EXPECT_EQ(TransactionLog().front(), "LDIYY> DoRead() Read reply invalid retry 1");
}

// A workspace the host never started (all 0xFF): its handle is no port of
// ours, so the read fails at once instead of after three gaps of 65.5 s.
TEST_F(PtyTransactions, AGarbageWorkspaceFailsAtOnce) {
  DriverInstance garbage{{}, 4712};
  std::memset(&garbage.workspace, 0xFF, sizeof garbage.workspace);
  uint8_t cell[4] = {};
  LdiGateIo io = Gate("01SET", LDI_KIND_FLOAT, cell);
  const auto start = Clock::now();
  EXPECT_EQ(garbage.Call(LDI_OP_SINGLE_READ, &io), 2);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(controller_.Frames().empty());
}

// A controller slower than the time-out: every reply 100 ms after its frame
// at an 80 ms time-out, the sixth 220 ms, beyond every window the driver
// promises. That one reply may go to the next frame; no value after it may.
// A reply only ever comes later on a busy machine, and the driver's window for
// the others ends 176 ms after their frame: 76 ms to spare.
class PtyCascade : public PtyTransactions, public testing::WithParamInterface<uint16_t> {};

TEST_P(PtyCascade, OneVeryLateReplyShiftsAtMostOneValue) {
  Call(LDI_OP_CLOSE_COM, nullptr);
  ASSERT_EQ(driver_.ColdStart(controller_.PortName(), 8), 0);
  ws_.frameGap = GetParam();
  for (int node = 1; node <= 20; ++node) {
    char frame[8], reply[16];
    std::snprintf(frame, sizeof frame, "N%02dTB*", node);
    std::snprintf(reply, sizeof reply, " %d.0\r\n", 100 + node);
    controller_.Answer(frame, reply);
    std::snprintf(frame, sizeof frame, "N%02dTA*", node);
    std::snprintf(reply, sizeof reply, " %d.0\r\n", node);
    controller_.Answer(frame, reply);
  }
  controller_.AnswerLate(100);
  controller_.AnswerFrameLate(6, 220);
  int wrong = 0;
  for (int node = 1; node <= 20; ++node) {
    char address[8];
    std::snprintf(address, sizeof address, "%02dSET", node);
    uint8_t cell[4] = {};
    LdiGateIo io = Gate(address, LDI_KIND_FLOAT, cell);
    if (Read(io) == 0 && FloatOf(cell) != 100.0f + static_cast<float>(node)) ++wrong;
  }
  EXPECT_LE(wrong, 1) << Record();
}

INSTANTIATE_TEST_SUITE_P(Gaps, PtyCascade, testing::Values(0, 20));

// A host that set a locale of its own: the number's point is still a point.
TEST_F(PtyTransactions, ReplyNumbersReadAlikeInEveryLocale) {
  const std::string directory = MakeTempDirectory("locale");
  ASSERT_FALSE(directory.empty());
  const std::string make =
      "localedef -i de_DE -f UTF-8 " + directory + "/de_DE.UTF-8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "localedef (the locales package) makes no de_DE";
  setenv("LOCPATH", directory.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  EXPECT_EQ(std::strtof("0.125", nullptr), 0.0f) << "the German locale is not in force";

  controller_.Answer("N01TA*", " 20.0\r\n");  // the node test, should a reply be slow
  controller_.Answer("N01TO*", " 0.125\r\n");
  controller_.Answer("N01TC*", "-2.5\r\n");
  controller_.Answer("N01TAA*", " 25.3\r\n");
  const struct {
    const char* address;
    float value;
  } gates[] = {{"01RAT", 0.125f}, {"01PWR", -2.5f}, {"01IN2", 25.3f}};
  for (const auto& gate : gates) {
    uint8_t cell[4] = {};
    LdiGateIo io = Gate(gate.address, LDI_KIND_FLOAT, cell);
    EXPECT_EQ(Read(io), 0) << gate.address;
    EXPECT_EQ(FloatOf(cell), gate.value) << gate.address;
  }
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::system((std::string("rm -rf ") + directory).c_str());
}

}  // namespace
}  // namespace tcudv::test
