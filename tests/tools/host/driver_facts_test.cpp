// What the tool knows of the driver held against the driver's own answers
// through LdiMain: every parameter's row of the tool's table, the decimals and
// the gap it reads from the workspace, and the order of the file names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver_session.h"
#include "driver/init_file.h"
#include "gates/gate_probe.h"
#include "gates/parameter_facts.h"
#include "ldi.h"
#include "support/log_capture.h"
#include "support/pty.h"
#include "support/temp_directory.h"

namespace tcudv::host {
namespace {

bool Logged(const std::string& part) {
  for (const std::string& line : test::LogTexts()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Answers every frame on the pty at once and keeps the frames, so that a read
// is over without waiting for its time-outs.
class Responder {
 public:
  explicit Responder(const test::Pty& pty) : pty_(pty), thread_([this] { Run(); }) {}
  ~Responder() {
    stop_ = true;
    thread_.join();
  }
  // The frames since the last call.
  std::vector<std::string> TakeFrames() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> frames;
    frames.swap(frames_);
    return frames;
  }

 private:
  void Run() {
    std::string frame;
    while (!stop_) {
      const std::string got = pty_.Take(1, 20);
      if (got.empty()) continue;
      frame += got;
      if (got != "*") continue;
      pty_.Put(" 1\r\n");
      std::lock_guard<std::mutex> lock(mutex_);
      frames_.push_back(frame);
      frame.clear();
    }
  }

  const test::Pty& pty_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> frames_;
  std::thread thread_;
};

LdiStartup StartupOn(const std::string& port) {
  LdiStartup startup{};
  std::snprintf(startup.portName, sizeof startup.portName, "%s", port.c_str());
  startup.openPort = port.empty() ? 0 : 1;
  startup.replyTimeout = 20;
  startup.lineParams = LdiLineParams{9600, 7, 0, 2};
  return startup;
}

std::string AddressOf(const Parameter& parameter) {
  return std::string("01") + parameter.mnemonic + (parameter.value == ValueKind::kDigit ? "1" : "");
}

TEST(DriverFacts, EveryParameterRowIsTheDriversAnswer) {
  const test::TempCurrentDirectory directory;
  test::TempCurrentDirectory::Write("TCUDV.INT", "IFG = 0\n");
  const test::Pty pty;
  ASSERT_TRUE(pty.ok());
  DriverSession session(&LdiMain);
  ASSERT_TRUE(session.AllocateWorkspace(LDI_WORKSPACE_SIZE));
  ASSERT_EQ(session.ColdStart(StartupOn(pty.name()), 0), LDI_OK);
  Responder responder(pty);
  EXPECT_EQ(session.FrameGap(), 0u);

  ASSERT_EQ(kParameterCount, LDI_WS_PARAMETER_COUNT);
  for (uint32_t index = 0; index < kParameterCount; ++index) {
    const Parameter& parameter = kParameters[index];
    SCOPED_TRACE(parameter.mnemonic);
    const ProbeOutcome probe = ProbeGate(session, AddressOf(parameter));
    ASSERT_TRUE(probe.accepted);
    const Gate& gate = probe.gate;
    EXPECT_EQ(gate.param, index);
    EXPECT_EQ(session.Decimals(1, index), parameter.defaultDecimals);
    const ValueKind kind = gate.type == LDI_TYPE_FLOAT              ? ValueKind::kFloat
                           : gate.type == LDI_TYPE_BIT              ? ValueKind::kReset
                           : gate.bit >= 0                          ? ValueKind::kDigit
                           : parameter.write == WriteKind::kControl ? ValueKind::kCommand
                                                                    : ValueKind::kWord;
    EXPECT_EQ(kind, parameter.value);

    ValueCell cell;
    responder.TakeFrames();
    test::ClearLog();
    LdiGateIo io = GateIoFor(gate, cell);
    session.Read(io);
    EXPECT_EQ(!Logged("cannot be read."), parameter.readable);
    const std::vector<std::string> reads = responder.TakeFrames();
    EXPECT_EQ(!reads.empty(), parameter.readable);

    if (gate.type == LDI_TYPE_FLOAT) {
      StoreFloat(cell, 1.0f);
    } else {
      StoreWord(cell, 1);
    }
    test::ClearLog();
    io = GateIoFor(gate, cell);
    const int32_t written = session.Write(io);
    EXPECT_EQ(Logged("cannot be written."), parameter.write == WriteKind::kNone);
    // The frame's command letter: N01 and then V, C or R.
    char command = '-';
    for (int wait = 0; wait < 50 && written == LDI_OK && command == '-'; ++wait) {
      for (const std::string& frame : responder.TakeFrames()) {
        if (frame.size() > 3) command = frame[3];
      }
      if (command == '-') usleep(10000);
    }
    const char expected[] = {'-', 'V', 'C', 'R'};
    EXPECT_EQ(command, expected[static_cast<int>(parameter.write)]);
  }
  // Not EndLdi: an ended driver takes no ColdStart again in this process.
  EXPECT_EQ(session.CloseCom(), LDI_OK);
}

TEST(DriverFacts, TheWorkspaceHoldsTheDecimalsAndTheGapOfTheFile) {
  const test::TempCurrentDirectory directory;
  test::TempCurrentDirectory::Write("TCUDV.INT", "SET 5 = 2\nRESOLUTION 7 = 1\nIFG = 250\n");
  DriverSession session(&LdiMain);
  ASSERT_TRUE(session.AllocateWorkspace(LDI_WORKSPACE_SIZE));
  ASSERT_EQ(session.ColdStart(StartupOn(""), 0), LDI_OK);
  EXPECT_EQ(session.Decimals(5, 2), 2u);
  EXPECT_EQ(session.Decimals(6, 2), 0u);
  EXPECT_EQ(session.Decimals(7, 2), 1u);  // SET follows the RESOLUTION line
  EXPECT_EQ(session.Decimals(7, 3), 1u);  // PWR keeps its default
  EXPECT_EQ(session.Decimals(7, 14), 3u);
  EXPECT_EQ(session.Decimals(100, 2), 0u);  // outside the table
  EXPECT_EQ(session.FrameGap(), 250u);
}

// The file the tool copies for --gap is the one the driver reads.
TEST(DriverFacts, TheToolFindsTheFileTheDriverReads) {
  const test::TempCurrentDirectory directory;
  const std::vector<std::string> names = InitFileNames(5);
  for (size_t i = 0; i < names.size(); ++i) {
    test::TempCurrentDirectory::Write(names[i], "SET 1 = " + std::to_string(i + 1) + "\n");
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    DriverSession session(&LdiMain);
    ASSERT_TRUE(session.AllocateWorkspace(LDI_WORKSPACE_SIZE));
    ASSERT_EQ(session.ColdStart(StartupOn(""), 5), LDI_OK);
    EXPECT_EQ(session.Decimals(1, 2), i + 1);
    const std::optional<FoundInitFile> found = FindInitFile(5);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, names[i]);
    std::remove(names[i].c_str());
  }
}

}  // namespace
}  // namespace tcudv::host
