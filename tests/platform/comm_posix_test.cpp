// The POSIX comm layer on a pseudo-terminal: the test holds the master side
// and plays the controller; the code under test opens the slave by name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm.h"
#include "platform/comm_posix_port_table.h"
#include "serial/line.h"
#include "serial/sio.h"
#include "support/log_capture.h"
#include "support/pty.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

const LdiLineParams kLine{9600, 7, 0, 2};

// The descriptor behind an open port's handle, for the test's own look at the tty.
int DescriptorOf(CommHandle handle) {
  const posix::PortRecord* port = posix::PortOf(handle);
  return port != nullptr ? port->fd : -1;
}

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits until the port has `count` bytes waiting.
bool WaitForInput(CommHandle handle, uint32_t count) {
  const auto start = Clock::now();
  QueueCounts counts{};
  while (MsSince(start) < 2000) {
    if (CommClearError(handle, &counts) && counts.cbInQue >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "openpty";
    ClearLog();
  }
  void TearDown() override {
    if (handle != 0 && handle != kInvalidHandle) CommClose(handle);
  }
  // Opens the slave with SioOpen as ColdStart does, and the reply time-out in force.
  void OpenConfigured(int32_t replyTimeout = 4) {
    ASSERT_EQ(SioOpen(pty.name().c_str(), &kLine, 0x0303, &handle), SIO_OK);
    ASSERT_EQ(SioSetReadTimeout(handle, replyTimeout), 100);
  }
  Pty pty;
  CommHandle handle = 0;
};

TEST_F(PtyTest, OpensByDeviceNameAndByPath) {
  handle = CommOpen(pty.name().c_str());
  ASSERT_NE(handle, kInvalidHandle);
  EXPECT_NE(handle, 0u);
  EXPECT_TRUE(CommClose(handle));
  handle = CommOpen(pty.path().c_str());
  ASSERT_NE(handle, kInvalidHandle);
}

// The pty keeps the raw mode of the first configured open, so a later open
// asks for nothing it has not got but the framing it cannot hold.
TEST_F(PtyTest, ConfiguredOpenWorksAgainAfterAClose) {
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(SioOpen(pty.name().c_str(), &kLine, 0x0303, &handle), SIO_OK) << "round " << round;
    LineState state{};
    ASSERT_TRUE(CommGetState(handle, &state));
    EXPECT_EQ(state.byteSize, 7);
    EXPECT_EQ(state.parity, 2);
    ASSERT_EQ(SioClose(handle), SIO_OK);
    handle = 0;
  }
}

TEST_F(PtyTest, SioOpenOfAnUnknownNameFails) {
  CommHandle h = 0;
  EXPECT_EQ(SioOpen("ttyNoSuchDevice", &kLine, 0x0303, &h), SioCode(SioResult::kOpenFailed));
  EXPECT_EQ(h, kInvalidHandle);
}

TEST_F(PtyTest, ASecondOpenOfTheSameDeviceFails) {
  handle = CommOpen(pty.name().c_str());
  ASSERT_NE(handle, kInvalidHandle);
  EXPECT_EQ(CommOpen(pty.name().c_str()), kInvalidHandle);
  EXPECT_EQ(CommOpen(pty.path().c_str()), kInvalidHandle);
  CommHandle second = 0;
  EXPECT_EQ(SioOpen(pty.name().c_str(), &kLine, 0x0303, &second), SioCode(SioResult::kOpenFailed));
  EXPECT_EQ(second, kInvalidHandle);
  // Once closed, it opens again.
  EXPECT_TRUE(CommClose(handle));
  handle = CommOpen(pty.name().c_str());
  EXPECT_NE(handle, kInvalidHandle);
}

TEST_F(PtyTest, ASecondOpenFromAnotherProcessFails) {
  handle = CommOpen(pty.name().c_str());
  ASSERT_NE(handle, kInvalidHandle);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(CommOpen(pty.name().c_str()) == kInvalidHandle ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PtyTest, TheTtyIsRawCrAndLfPassUntranslated) {
  handle = CommOpen(pty.name().c_str());
  ASSERT_NE(handle, kInvalidHandle);
  ASSERT_TRUE(SioSetReadTimeout(handle, 50) >= 0);
  pty.Put(std::string("\r\n\x03\x1a\x7f \r", 7));
  char bytes[7] = {};
  uint32_t got = 0;
  ASSERT_EQ(SioRead(handle, bytes, 7, &got), SIO_OK);
  EXPECT_EQ(std::string(bytes, 7), std::string("\r\n\x03\x1a\x7f \r", 7));
  // Nothing was echoed back, and our own CR LF reaches the line as written.
  uint32_t written = 0;
  ASSERT_EQ(SioWrite(handle, "A\r\nB\n", 5, &written), SIO_OK);
  EXPECT_EQ(pty.Take(5), "A\r\nB\n");
  EXPECT_EQ(pty.Take(1, 50), "");
}

TEST_F(PtyTest, AFortyMsReadTimeoutReturnsAfterFortyMs) {
  OpenConfigured(4);
  char byte = 0;
  uint32_t got = 99;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(SioReadResult(handle, &byte, 1, &got), SioResult::kNoByte);
    const int64_t took = MsSince(start);
    EXPECT_GE(took, 40);
    EXPECT_LT(took, 400);  // well short of the open's 1000 ms, with room for a busy machine
    EXPECT_EQ(got, 0u);
  }
}

TEST_F(PtyTest, AReadReturnsAsSoonAsItsBytesHaveCome) {
  OpenConfigured(100);  // 1 s
  std::thread controller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.Put("xy");
  });
  char bytes[2] = {};
  const auto start = Clock::now();
  EXPECT_EQ(SioRead(handle, bytes, 2, nullptr), SIO_OK);
  EXPECT_LT(MsSince(start), 500);
  controller.join();
  EXPECT_EQ(std::string(bytes, 2), "xy");
}

// A device that never stops sending: the purge takes what was waiting and one
// chunk more, so it ends long before the flood does.
TEST_F(PtyTest, PurgeOfAFloodEndsLongBeforeTheFlood) {
  OpenConfigured(4);
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    const std::string junk(256, 'x');
    const auto start = Clock::now();
    while (flooding && MsSince(start) < 8000) {
      pollfd p{pty.master(), POLLOUT, 0};
      if (poll(&p, 1, 5) > 0 && write(pty.master(), junk.data(), junk.size()) < 0) return;
    }
  });
  ASSERT_TRUE(WaitForInput(handle, 512));
  const auto start = Clock::now();
  EXPECT_EQ(SioPurgeInput(handle), SIO_OK);
  const int64_t took = MsSince(start);
  flooding = false;
  flood.join();
  EXPECT_LT(took, 3000) << "the purge ran with the flood";
}

// A peer that takes no more bytes: the write gives up after its bound (5 s and
// 10 ms a byte) and the frame counts as not sent, where it once blocked for good.
TEST_F(PtyTest, AWriteTheDeviceNeverTakesFailsWithinItsBound) {
  OpenConfigured(4);
  // Fill what the pseudo-terminal can hold, from a second descriptor of the slave.
  const int filler = open(pty.path().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(filler, 0) << "a second open of the slave needs root: " << std::strerror(errno);
  // The kernel moves bytes on between its buffers for a while: fill until
  // nothing more has been taken for a quarter of a second.
  const std::string junk(4096, 'x');
  for (int idle = 0; idle < 5;) {
    if (write(filler, junk.data(), junk.size()) > 0) {
      idle = 0;
    } else {
      ++idle;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  close(filler);

  const auto start = Clock::now();
  EXPECT_EQ(Send("N01TA*", 6, handle, 0, FrameKind::kWrite), SEND_FAILED);
  const int64_t took = MsSince(start);
  EXPECT_GE(took, 5000);
  EXPECT_LT(took, 30000);
  const Lines log = LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(), "LDIYY> Send() Unable to send message."), log.end());
}

TEST_F(PtyTest, ReplyArrivingInPiecesIsReadWhole) {
  OpenConfigured(10);
  ASSERT_EQ(Send("N01TA*\r", 7, handle, 0, FrameKind::kReadFirst), SEND_OK);
  std::thread controller([&] {
    for (const char* piece : {" 1", "2.", "5\r", "\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pty.Put(piece);
    }
  });
  char reply[32];
  size_t length = 0;
  EXPECT_EQ(ReadReply(reply, sizeof reply, handle, &length), REPLY_OK);
  controller.join();
  EXPECT_STREQ(reply, " 12.5\r\n");
}

TEST_F(PtyTest, RtsCallsFailOnAPtyAndSendLogsThemAndSucceeds) {
  OpenConfigured();
  EXPECT_FALSE(CommSetRts(handle));
  EXPECT_FALSE(CommClearRts(handle));
  ClearLog();
  EXPECT_EQ(Send("N01TA*\r", 7, handle, 10, FrameKind::kWrite), SEND_OK);
  EXPECT_EQ(LogTexts(), (Lines{"LDIYY> Send() EscapeCommFunction() failed",
                               "LDIYY> Send() EscapeCommFunction() failed"}));
  EXPECT_EQ(pty.Take(7), "N01TA*\r");
}

TEST_F(PtyTest, AReplyLineWrittenByTheControllerIsReadWhole) {
  OpenConfigured(20);  // 200 ms a byte
  std::atomic<bool> answered{false};
  std::thread controller([&] {
    const std::string frame = pty.Take(7, 2000);
    if (frame != "N01TA*\r") return;
    const std::string reply = " 123.4\r\n";
    for (char c : reply) {  // a slow controller: a byte every 5 ms
      pty.Put(std::string(1, c));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    answered = true;
  });
  ASSERT_EQ(SioPurgeInput(handle), SIO_OK);
  EXPECT_EQ(Send("N01TA*\r", 7, handle, 0, FrameKind::kReadFirst), SEND_OK);
  char reply[32];
  size_t length = 0;
  EXPECT_EQ(ReadReply(reply, sizeof reply, handle, &length), REPLY_OK);
  controller.join();
  EXPECT_TRUE(answered);
  EXPECT_STREQ(reply, " 123.4\r\n");
}

TEST_F(PtyTest, AnOverlongReplyEndsWithOneAndLeavesTheRest) {
  OpenConfigured();
  ASSERT_EQ(Send("N01TA*\r", 7, handle, 0, FrameKind::kReadFirst), SEND_OK);
  ASSERT_EQ(pty.Take(7), "N01TA*\r");
  pty.Put(std::string(35, 'z') + "\r\n");
  ASSERT_TRUE(WaitForInput(handle, 37));
  char buffer[40];
  std::memset(buffer, '#', sizeof buffer);
  size_t length = 0;
  EXPECT_EQ(ReadReply(buffer, 32, handle, &length), REPLY_TOO_LONG);
  EXPECT_EQ(std::string(buffer + 32, 8), std::string(8, '#'));
  QueueCounts counts{};
  ASSERT_TRUE(CommClearError(handle, &counts));
  EXPECT_EQ(counts.cbInQue, 6u);
}

TEST_F(PtyTest, LineStateGoesToTermiosAndComesBack) {
  OpenConfigured();
  LineState s{};
  ASSERT_TRUE(CommGetState(handle, &s));
  EXPECT_EQ(s.baudRate, 9600u);
  EXPECT_EQ(s.byteSize, 7);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.stopBits, 0);
  EXPECT_EQ(s.errorChar, static_cast<char>(0xFC));
  EXPECT_FALSE(s.fErrorChar);
  EXPECT_EQ(s.fDtrControl, DTR_CONTROL_ENABLE);
  EXPECT_EQ(s.fRtsControl, RTS_CONTROL_ENABLE);

  // The speed is in termios; a pty forces CS8 without parity, so the layer
  // reports the framing it was given (above) rather than the pty's.
  termios t{};
  const int fd = DescriptorOf(handle);
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST_F(PtyTest, EveryParityStopBitsAndSize) {
  handle = CommOpen(pty.name().c_str());
  LineState s{};
  ASSERT_TRUE(CommGetState(handle, &s));
  struct Case {
    uint8_t parity, stopBits, byteSize;
  };
  for (const Case c :
       {Case{0, 0, 8}, Case{1, 2, 5}, Case{2, 0, 6}, Case{3, 2, 7}, Case{4, 0, 8}, Case{1, 1, 8}}) {
    s.parity = c.parity;
    s.stopBits = c.stopBits;
    s.byteSize = c.byteSize;
    ASSERT_TRUE(CommSetState(handle, s)) << int(c.parity);
    LineState back{};
    ASSERT_TRUE(CommGetState(handle, &back));
    EXPECT_EQ(back.parity, c.parity);
    EXPECT_EQ(back.stopBits, c.stopBits);
    EXPECT_EQ(back.byteSize, c.byteSize);
  }
  s.byteSize = 9;
  EXPECT_FALSE(CommSetState(handle, s));
  s.byteSize = 8;
  s.parity = 5;
  EXPECT_FALSE(CommSetState(handle, s));
}

TEST_F(PtyTest, StandardRates) {
  handle = CommOpen(pty.name().c_str());
  LineState s{};
  ASSERT_TRUE(CommGetState(handle, &s));
  for (uint32_t rate : {300u, 19200u, 38400u, 57600u, 115200u}) {
    s.baudRate = rate;
    ASSERT_TRUE(CommSetState(handle, s)) << rate;
    LineState back{};
    ASSERT_TRUE(CommGetState(handle, &back));
    EXPECT_EQ(back.baudRate, rate);
  }
  s.baudRate = 0;
  EXPECT_FALSE(CommSetState(handle, s));
}

// Linux's termios2 as TCGETS2 takes it (the asm-generic layout, 44 bytes).
struct Termios2 {
  tcflag_t flags[4];
  cc_t line;
  cc_t cc[19];
  speed_t ispeed;
  speed_t ospeed;
};

// Why rates without a B constant cannot be tried on `fd`, or "" when they can:
// qemu's user-mode emulation does not pass TCGETS2 on to the kernel and answers
// ENOTTY. Only a run that ctest marks as emulated may take this way out, and
// only while the ioctl really fails so.
std::string EmulatorLacksTermios2(int fd) {
  const char* emulator = std::getenv("TCUDVNT_EMULATOR");
  if (emulator == nullptr || *emulator == '\0') return "";
  Termios2 t{};
  if (ioctl(fd, _IOR('T', 0x2A, Termios2), &t) == 0 || errno != ENOTTY) return "";
  return std::string("running under ") + emulator +
         ", which does not implement TCGETS2/TCSETS2 (ENOTTY): rates without a B constant "
         "cannot be set through it";
}

TEST_F(PtyTest, RatesWithoutABConstant) {
  handle = CommOpen(pty.name().c_str());
  ASSERT_NE(handle, kInvalidHandle);
  const std::string emulated = EmulatorLacksTermios2(DescriptorOf(handle));
  if (!emulated.empty()) GTEST_SKIP() << emulated;
  LineState s{};
  ASSERT_TRUE(CommGetState(handle, &s));
  for (uint32_t rate : {12345u, 65535u, 250000u}) {
    s.baudRate = rate;
    ASSERT_TRUE(CommSetState(handle, s)) << rate;
    LineState back{};
    ASSERT_TRUE(CommGetState(handle, &back));
    EXPECT_EQ(back.baudRate, rate);
  }
}

TEST_F(PtyTest, KeptFieldsComeBack) {
  handle = CommOpen(pty.name().c_str());
  LineState s{};
  ASSERT_TRUE(CommGetState(handle, &s));
  s.fOutxDsrFlow = true;
  s.fDsrSensitivity = true;
  s.fAbortOnError = true;
  s.xonLim = 77;
  s.xoffLim = 88;
  s.eofChar = 'E';
  s.evtChar = 'V';
  s.fOutxCtsFlow = true;
  ASSERT_TRUE(CommSetState(handle, s));
  LineState back{};
  ASSERT_TRUE(CommGetState(handle, &back));
  EXPECT_TRUE(back.fOutxDsrFlow);
  EXPECT_TRUE(back.fDsrSensitivity);
  EXPECT_TRUE(back.fAbortOnError);
  EXPECT_EQ(back.xonLim, 77);
  EXPECT_EQ(back.xoffLim, 88);
  EXPECT_EQ(back.eofChar, 'E');
  EXPECT_EQ(back.evtChar, 'V');
  EXPECT_TRUE(back.fOutxCtsFlow);
  termios t{};
  ASSERT_EQ(tcgetattr(DescriptorOf(handle), &t), 0);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
}

// A record for each open port: an open beyond them fails as an open fails,
// with its cause, and leaves the device as it was; a close gives the record back.
TEST(CommPosixNul, AnOpenBeyondThePortRecordsFailsAsAnOpenFails) {
  std::vector<CommHandle> handles;
  for (uint32_t i = 0; i < posix::kPortRecords; ++i) {
    const CommHandle handle = CommOpen("NUL");
    ASSERT_NE(handle, kInvalidHandle) << "open " << i;
    handles.push_back(handle);
  }
  Pty pty;
  ASSERT_TRUE(pty.ok());
  EXPECT_EQ(CommOpen(pty.name().c_str()), kInvalidHandle);
  CommFailure failure{};
  ASSERT_TRUE(CommTakeFailure(kInvalidHandle, &failure));
  EXPECT_STREQ(failure.call, "open");
  EXPECT_EQ(failure.error, static_cast<uint32_t>(EMFILE));
  // Not left exclusive: another process opens it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(open(pty.path().c_str(), O_RDWR | O_NOCTTY) >= 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_TRUE(CommClose(handles.back()));
  handles.pop_back();
  const CommHandle port = CommOpen(pty.name().c_str());
  EXPECT_NE(port, kInvalidHandle);
  EXPECT_TRUE(CommClose(port));
  for (CommHandle handle : handles) EXPECT_TRUE(CommClose(handle));
}

TEST(CommPosixNul, SioOpenAndSendOnNul) {
  CommHandle h = 0;
  ASSERT_EQ(SioOpen("NUL", &kLine, 0x0303, &h), SIO_OK);
  ClearLog();
  EXPECT_EQ(Send("N01TA*\r", 7, h, 0, FrameKind::kReadFirst), SEND_OK);
  EXPECT_EQ(LogTexts(), (Lines{"LDIYY> Send() EscapeCommFunction() failed",
                               "LDIYY> Send() ClearCommError() failed",
                               "LDIYY> Send() EscapeCommFunction() failed"}));
  char reply[32];
  size_t length = 0;
  EXPECT_EQ(ReadReply(reply, sizeof reply, h, &length), REPLY_FAILED);
  EXPECT_EQ(SioClose(h), SIO_OK);
}

// Handle 0 is no port in the workspace: a port on descriptor 0 has another.
TEST(CommPosixHandles, DescriptorZeroIsNotHandleZero) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(0);
    const CommHandle h = CommOpen("NUL");  // takes descriptor 0
    _exit(h != 0 && h != kInvalidHandle && DescriptorOf(h) == 0 && CommClose(h) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CommPosixHandles, ClosedAndForeignHandlesFail) {
  EXPECT_FALSE(CommClose(0));
  EXPECT_FALSE(CommClose(kInvalidHandle));
  const int fd = open("/dev/null", O_RDWR);
  LineState s{};
  EXPECT_FALSE(CommGetState(static_cast<CommHandle>(fd) + 1, &s));  // not opened by the layer
  close(fd);
}

// A workspace that kept the handle of a port since closed (a close it took
// for failed, say) reaches no port with it: not the port opened next in the
// same record on the same descriptor, which a close through it would cut off.
TEST(CommPosixHandles, AClosedPortsHandleNamesNoPortOpenedAfterIt) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const CommHandle closed = CommOpen(pty.name().c_str());
  ASSERT_NE(closed, kInvalidHandle);
  const posix::PortRecord* record = posix::PortOf(closed);
  const int fd = DescriptorOf(closed);
  ASSERT_TRUE(CommClose(closed));
  const CommHandle open = CommOpen(pty.name().c_str());
  ASSERT_NE(open, kInvalidHandle);
  ASSERT_EQ(posix::PortOf(open), record);
  ASSERT_EQ(DescriptorOf(open), fd);
  EXPECT_NE(open, closed);
  LineState s{};
  EXPECT_FALSE(CommGetState(closed, &s));
  EXPECT_EQ(CommNotes(closed), nullptr);
  EXPECT_FALSE(CommClose(closed));
  EXPECT_TRUE(CommGetState(open, &s));
  EXPECT_TRUE(CommClose(open));
}

TEST(CommPosixThreads, PortsOpenedOnManyThreadsAtOnceGetTheirOwnRecords) {
  constexpr int kThreads = 8;
  std::vector<std::unique_ptr<Pty>> ptys;
  for (int i = 0; i < kThreads; ++i) ptys.push_back(std::make_unique<Pty>());
  std::vector<CommHandle> handles(kThreads, 0);
  std::vector<uint32_t> constants(kThreads, 0);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready++;
      while (ready < kThreads) {
      }
      for (int round = 0; round < 50; ++round) {
        const CommHandle h = CommOpen(ptys[i]->name().c_str());
        if (h == kInvalidHandle) return;
        CommSetTimeouts(h, CommTimeouts{0, 0, static_cast<uint32_t>(1000 + i), 0, 0});
        CommTimeouts t{};
        CommGetTimeouts(h, &t);
        constants[i] = t.readTotalTimeoutConstant;
        handles[i] = h;
        if (round + 1 < 50) CommClose(h);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::set<CommHandle> distinct;
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_NE(handles[i], 0u);
    EXPECT_NE(handles[i], kInvalidHandle);
    EXPECT_EQ(constants[i], static_cast<uint32_t>(1000 + i));
    distinct.insert(handles[i]);
    CommClose(handles[i]);
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
}

TEST(CommPosixTime, SleepAndTick) {
  const uint32_t before = CommTickCount();
  const auto start = Clock::now();
  CommSleep(30);
  const int64_t took = MsSince(start);
  EXPECT_GE(took, 30);
  EXPECT_LT(took, 300);  // a generous bound: only a sleep that ignored its argument fails
  const uint32_t ticks = CommTickCount() - before;
  EXPECT_GE(ticks, 29u);
  EXPECT_LT(ticks, 300u);
}

}  // namespace
}  // namespace tcudv::test
