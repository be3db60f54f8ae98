// Reads and writes through LdiMain on a real pseudo-terminal: the driver opens
// the slave with ColdStart, a scripted controller answers on the master side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/workspace.h"
#include "ldi.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"
#include "support/pty_controller.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::string>;

class PtyTransactions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(controller_.ok()) << "no pseudo-terminal";
    ASSERT_LT(controller_.PortName().size(), kPortNameSize);
    // 200 ms per byte: the controller thread still answers in time on a machine
    // busy with sanitizers and other tests.
    ASSERT_EQ(driver_.ColdStart(controller_.PortName(), 20), 0);
    ASSERT_NE(ws_.portHandle, 0u);
    ClearLog();
  }
  void TearDown() override { Call(LDI_OP_CLOSE_COM, nullptr); }

  int32_t Call(uint32_t operation, void* record) { return driver_.Call(operation, record); }

  // A gate as the host makes it: parsed first, the results kept.
  LdiGateIo Gate(const char* address, int32_t kind, void* cell) {
    LdiGateAddress parsed{};
    parsed.address = address;
    parsed.kind = kind;
    EXPECT_EQ(Call(LDI_OP_SINGLE_ADDRESS_PARSER, &parsed), 0) << address;
    LdiGateIo io{};
    io.label = address;
    io.node = parsed.node;
    io.type = parsed.type;
    io.param = parsed.param;
    io.bit = parsed.bit;
    io.value = cell;
    return io;
  }

  int32_t Read(LdiGateIo& io) { return Call(LDI_OP_SINGLE_READ, &io); }
  int32_t Write(LdiGateIo& io) { return Call(LDI_OP_SINGLE_WRITE, &io); }

  PtyController controller_;
  DriverInstance driver_{{}, 4711};  // no initialisation file of that number
  Workspace& ws_ = driver_.workspace;
};

// The log without Send's RTS lines: a pseudo-terminal has no modem lines, so
// every frame logs that RTS could not be switched.
Texts TransactionLog() {
  Texts texts;
  for (const std::string& text : LogTexts()) {
    if (text != "LDIYY> Send() EscapeCommFunction() failed") texts.push_back(text);
  }
  return texts;
}

float FloatOf(const uint8_t (&cell)[4]) {
  float value = 0;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

uint16_t WordOf(const uint8_t (&cell)[4]) {
  return static_cast<uint16_t>(cell[2] | cell[3] << 8);
}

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
// comes about 84 ms after the driver gave up on it and well inside the quiet
// wait that follows (to about 416 ms), with room either side for a busy
// machine. A reply that still comes in time is the gate's own; none may ever
// be taken for another gate's answer.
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
  int failed = 0;
  for (const auto& gate : gates) {
    uint8_t cell[4] = {};
    LdiGateIo io = Gate(gate.address, LDI_KIND_FLOAT, cell);
    const int32_t result = Read(io);
    if (result == 0) {
      EXPECT_EQ(FloatOf(cell), gate.value) << gate.address << " got another gate's value";
    } else {
      // 1 when the node test's own reply happened to come in time.
      EXPECT_TRUE(result == 1 || result == 2) << gate.address << " result " << result;
      ++failed;
    }
  }
  EXPECT_GT(failed, 0) << "the replies came in time: nothing was shown";
}

INSTANTIATE_TEST_SUITE_P(Gaps, PtyLateReplies, testing::Values(100, 0));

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
