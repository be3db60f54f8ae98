// The POSIX layer when its system calls fail: each case replaces one entry of
// the layer's table of calls, makes it fail with an errno (once, always, or
// each call once), runs what the driver does on a pseudo-terminal, and checks
// the result the serial library gets, the bytes that were read, why the call
// failed as the driver tells it (once), and that the port is left usable or
// closed, never half-open. The initialisation file's reader takes its calls
// from the same table.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "config/init_file.h"
#include "platform/comm.h"
#include "platform/comm_posix_syscalls.h"
#include "serial/line.h"
#include "serial/sio.h"
#include "support/log_capture.h"
#include "support/pty.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using posix::kSystemCalls;
using posix::syscalls;
using Lines = std::vector<std::string>;

enum class Call {
  kOpen,
  kClose,
  kRead,
  kWrite,
  kPoll,
  kIoctl,
  kTcgetattr,
  kTcsetattr,
  kFlock,
  kClockGettime,
  kSleepUntil,
  kFstat,
  kHangUp  // read and poll together: read gives 0, poll reports POLLHUP
};

constexpr int kAlways = -1;
constexpr int kEachOnce = -2;  // every call fails once, then goes through when made again

struct Fault {
  Call call;
  int error;  // the errno; none for kHangUp
  int pass;   // calls that go through before the first failure
  int times;  // failures: a count, kAlways or kEachOnce
};

// The fault in force, and how often it struck.
Fault armed{};
int calls = 0;
int struck = 0;
bool interrupted = false;

// Whether this call of `call` fails; errno set when it does.
bool Strikes(Call call) {
  if (call != armed.call) return false;
  if (armed.times == kEachOnce) {
    interrupted = !interrupted;
    if (!interrupted) return false;
  } else if (calls++ < armed.pass || (armed.times != kAlways && struck >= armed.times)) {
    return false;
  }
  ++struck;
  errno = armed.error;
  return true;
}

int FaultyOpen(const char* path, int flags) {
  return Strikes(Call::kOpen) ? -1 : kSystemCalls.open(path, flags);
}

// Linux releases the descriptor whatever close reports.
int FaultyClose(int fd) {
  if (!Strikes(Call::kClose)) return kSystemCalls.close(fd);
  const int error = errno;
  kSystemCalls.close(fd);
  errno = error;
  return -1;
}

ssize_t FaultyRead(int fd, void* buffer, size_t count) {
  if (Strikes(Call::kHangUp)) return 0;
  return Strikes(Call::kRead) ? -1 : kSystemCalls.read(fd, buffer, count);
}

ssize_t FaultyWrite(int fd, const void* data, size_t count) {
  return Strikes(Call::kWrite) ? -1 : kSystemCalls.write(fd, data, count);
}

int FaultyPoll(pollfd* fds, nfds_t count, int timeoutMs) {
  if (armed.call == Call::kHangUp && struck > 0) {
    fds[0].revents = POLLHUP;
    return 1;
  }
  return Strikes(Call::kPoll) ? -1 : kSystemCalls.poll(fds, count, timeoutMs);
}

int FaultyIoctl(int fd, unsigned long request, void* argument) {
  return Strikes(Call::kIoctl) ? -1 : kSystemCalls.ioctl(fd, request, argument);
}

int FaultyTcgetattr(int fd, termios* t) {
  return Strikes(Call::kTcgetattr) ? -1 : kSystemCalls.tcgetattr(fd, t);
}

int FaultyTcsetattr(int fd, int when, const termios* t) {
  return Strikes(Call::kTcsetattr) ? -1 : kSystemCalls.tcsetattr(fd, when, t);
}

int FaultyFlock(int fd, int operation) {
  return Strikes(Call::kFlock) ? -1 : kSystemCalls.flock(fd, operation);
}

int FaultyClockGettime(clockid_t clock, timespec* now) {
  return Strikes(Call::kClockGettime) ? -1 : kSystemCalls.clock_gettime(clock, now);
}

int FaultySleepUntil(const timespec* wake) {
  return Strikes(Call::kSleepUntil) ? -1 : kSystemCalls.sleepUntil(wake);
}

int FaultyFstat(int fd, struct stat* status) {
  return Strikes(Call::kFstat) ? -1 : kSystemCalls.fstat(fd, status);
}

constexpr posix::Syscalls kFaulty{&FaultyOpen,         &FaultyClose,      &FaultyRead,
                                  &FaultyWrite,        &FaultyPoll,       &FaultyIoctl,
                                  &FaultyTcgetattr,    &FaultyTcsetattr,  &FaultyFlock,
                                  &FaultyClockGettime, &FaultySleepUntil, &FaultyFstat};

// What the driver does while the fault is in force.
enum class Operation {
  kSioOpen,    // SioOpen as ColdStart calls it: its result
  kReadReply,  // " 12." waiting and "5\r\n" coming: ReadReply's result and the bytes it stored
  kCommRead,   // the same reply read with one CommRead of 7 bytes: 1 for success, and the bytes
  kSend,       // Send of a frame: its result, the bytes the device got, the log
  kCommWrite,  // the frame in one CommWrite bound to 50 ms: 1 for success, the bytes sent
  kSioClose,   // its result
  kSleep,      // CommSleep(30): 0 when it slept its time
  kInitFile    // TraceSwitchOf a file "TRACE = 1": 1 when it read the switch on
};

enum class After { kUsable, kClosed };

struct Case {
  const char* name;
  Fault fault;
  Operation operation;
  int32_t result;
  const char* bytes;
  After after;
  Lines log;  // Send only: what it logs
  // Why the operation failed, as the driver tells it: Send and ReadReply in
  // their own line, the other callers by taking it.
  const char* cause = "";
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Lines kRtsLines{"LDIYY> Send() EscapeCommFunction() failed",
                      "LDIYY> Send() EscapeCommFunction() failed"};

// clang-format off
const Case kCases[] = {
    // A signal at any call: the call is made again, and the operation succeeds.
    {"EintrAtOpen",                {Call::kOpen, EINTR, 0, kEachOnce},         Operation::kSioOpen,   SIO_OK,   "",           After::kUsable, {}},
    {"EintrAtTcgetattr",           {Call::kTcgetattr, EINTR, 0, kEachOnce},    Operation::kSioOpen,   SIO_OK,   "",           After::kUsable, {}},
    {"EintrAtTcsetattr",           {Call::kTcsetattr, EINTR, 0, kEachOnce},    Operation::kSioOpen,   SIO_OK,   "",           After::kUsable, {}},
    {"EintrAtFlock",               {Call::kFlock, EINTR, 0, kEachOnce},        Operation::kSioOpen,   SIO_OK,   "",           After::kUsable, {}},
    {"EintrAtIoctlOfOpen",         {Call::kIoctl, EINTR, 0, kEachOnce},        Operation::kSioOpen,   SIO_OK,   "",           After::kUsable, {}},
    {"EintrAtRead",                {Call::kRead, EINTR, 0, kEachOnce},         Operation::kReadReply, REPLY_OK, " 12.5\r\n", After::kUsable, {}},
    {"EintrAtPoll",                {Call::kPoll, EINTR, 0, kEachOnce},         Operation::kReadReply, REPLY_OK, " 12.5\r\n", After::kUsable, {}},
    {"EintrAtClockGettimeOfRead",  {Call::kClockGettime, EINTR, 0, kEachOnce}, Operation::kCommRead,  1,        " 12.5\r\n", After::kUsable, {}},
    {"EintrAtWrite",               {Call::kWrite, EINTR, 0, kEachOnce},        Operation::kSend,      SEND_OK,  "N01TA*\r",   After::kUsable, kRtsLines},
    {"EintrAtIoctlOfSend",         {Call::kIoctl, EINTR, 0, kEachOnce},        Operation::kSend,      SEND_OK,  "N01TA*\r",   After::kUsable, kRtsLines},
    {"EintrAtClockGettimeOfSleep", {Call::kClockGettime, EINTR, 0, kEachOnce}, Operation::kSleep,     0,        "",           After::kUsable, {}},
    {"EintrAtSleep",               {Call::kSleepUntil, EINTR, 0, kEachOnce},   Operation::kSleep,     0,        "",           After::kUsable, {}},
    // Linux has released the descriptor: the close happened, once.
    {"EintrAtClose",               {Call::kClose, EINTR, 0, kEachOnce},        Operation::kSioClose,  SIO_OK,   "",           After::kClosed, {}},

    // A failed read in the middle of a reply: a read error, the bytes that came kept.
    {"EioAtReadMidReply",          {Call::kRead, EIO, 1, kAlways},             Operation::kReadReply, REPLY_FAILED, " 12.",   After::kUsable, {}, "read: EIO (Input/output error)"},
    {"EioAtReadMidCommRead",       {Call::kRead, EIO, 1, kAlways},             Operation::kCommRead,  0,            " 12.",   After::kUsable, {}, "read: EIO (Input/output error)"},
    {"EioAtPollMidReply",          {Call::kPoll, EIO, 0, kAlways},             Operation::kReadReply, REPLY_FAILED, " 12.",   After::kUsable, {}, "poll: EIO (Input/output error)"},
    // The line hangs up in the middle of a reply: the read ends with what came.
    {"HangUpMidReply",             {Call::kHangUp, 0, 1, kAlways},             Operation::kReadReply, REPLY_FAILED, " 12.",   After::kUsable, {}},
    {"HangUpMidCommRead",          {Call::kHangUp, 0, 1, kAlways},             Operation::kCommRead,  1,            " 12.",   After::kUsable, {}},
    // Nothing to read after all: the read waits on, and times out if nothing ever comes.
    {"EagainAtReadOnce",           {Call::kRead, EAGAIN, 0, 1},                Operation::kReadReply, REPLY_OK,     " 12.5\r\n", After::kUsable, {}},
    {"EagainAtReadAlways",         {Call::kRead, EAGAIN, 1, kAlways},          Operation::kReadReply, REPLY_FAILED, " 12.",   After::kUsable, {}},
    // A device that polls ready and never takes a byte: the write's bound ends it.
    {"EagainAtWriteAlways",        {Call::kWrite, EAGAIN, 0, kAlways},         Operation::kCommWrite, 1,            "",       After::kUsable, {}},
    {"EagainAtWriteOnce",          {Call::kWrite, EAGAIN, 0, 1},               Operation::kSend,      SEND_OK,      "N01TA*\r", After::kUsable, kRtsLines},
    {"EioAtWrite",                 {Call::kWrite, EIO, 0, kAlways},            Operation::kSend,      SEND_FAILED,  "",       After::kUsable,
     {"LDIYY> Send() EscapeCommFunction() failed", "LDIYY> Send() EscapeCommFunction() failed",
      "LDIYY> Send() Unable to send message.", "LDIYY> Send() cause: write: EIO (Input/output error)"},
     "write: EIO (Input/output error)"},
    // The queue count fails: logged, and the frame went out all the same.
    {"EioAtIoctlOfSend",           {Call::kIoctl, EIO, 0, kAlways},            Operation::kSend,      SEND_OK,      "N01TA*\r", After::kUsable,
     {"LDIYY> Send() EscapeCommFunction() failed", "LDIYY> Send() ClearCommError() failed",
      "LDIYY> Send() cause: ioctl(TIOCOUTQ): EIO (Input/output error)",
      "LDIYY> Send() EscapeCommFunction() failed"},
     "ioctl(TIOCOUTQ): EIO (Input/output error)"},

    // An open that fails at any step leaves nothing open, locked or exclusive.
    {"EnxioAtOpen",                {Call::kOpen, ENXIO, 0, kAlways},           Operation::kSioOpen,   SioCode(SioResult::kOpenFailed), "", After::kClosed, {}, "open: ENXIO (No such device or address)"},
    {"EioAtTcgetattrOfOpen",       {Call::kTcgetattr, EIO, 0, kAlways},        Operation::kSioOpen,   SioCode(SioResult::kOpenFailed), "", After::kClosed, {}, "tcgetattr: EIO (Input/output error)"},
    {"EwouldblockAtFlock",         {Call::kFlock, EWOULDBLOCK, 0, kAlways},    Operation::kSioOpen,   SioCode(SioResult::kOpenFailed), "", After::kClosed, {}, "flock: EAGAIN (Resource temporarily unavailable)"},
    {"EbusyAtIoctlOfOpen",         {Call::kIoctl, EBUSY, 0, kAlways},          Operation::kSioOpen,   SioCode(SioResult::kOpenFailed), "", After::kClosed, {}, "ioctl(TIOCEXCL): EBUSY (Device or resource busy)"},
    {"EioAtTcsetattrOfRawMode",    {Call::kTcsetattr, EIO, 0, kAlways},        Operation::kSioOpen,   SioCode(SioResult::kOpenFailed), "", After::kClosed, {}, "tcsetattr: EIO (Input/output error)"},
    {"EioAtTcgetattrOfLineState",  {Call::kTcgetattr, EIO, 1, kAlways},        Operation::kSioOpen,   SioCode(SioResult::kGetStateFailed), "", After::kClosed, {}, "tcgetattr: EIO (Input/output error)"},
    {"EioAtTcsetattrOfLineState",  {Call::kTcsetattr, EIO, 1, kAlways},        Operation::kSioOpen,   SioCode(SioResult::kSetStateFailed), "", After::kClosed, {}, "tcsetattr: EIO (Input/output error)"},
    // The last flush failed, yet the descriptor is released: the close happened.
    {"EioAtClose",                 {Call::kClose, EIO, 0, kAlways},            Operation::kSioClose,  SIO_OK,               "", After::kClosed, {}},
    // A descriptor that is not open: the one close that failed.
    {"EbadfAtClose",               {Call::kClose, EBADF, 0, kAlways},          Operation::kSioClose,  SioCode(SioResult::kCallFailed),"", After::kClosed, {}, "close: EBADF (Bad file descriptor)"},

    // The initialisation file's reader: a signal costs nothing, a failed call reads as no file.
    {"EintrAtReadOfInitFile",      {Call::kRead, EINTR, 0, kEachOnce},         Operation::kInitFile,  1,                    "", After::kUsable, {}},
    {"EioAtFstatOfInitFile",       {Call::kFstat, EIO, 0, kAlways},            Operation::kInitFile,  0,                    "", After::kUsable, {}},
    {"EioAtReadOfInitFile",        {Call::kRead, EIO, 0, kAlways},             Operation::kInitFile,  0,                    "", After::kUsable, {}},
};
// clang-format on

const LdiLineParams kLine{9600, 7, 0, 2};

int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

enum class Exclusive { kNo, kYes, kUnknown };

// Whether the tty was left exclusive (TIOCEXCL), asked on a descriptor of its own.
Exclusive ExclusiveNow(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == EBUSY ? Exclusive::kYes : Exclusive::kUnknown;
  int exclusive = 0;
  const bool asked = ioctl(fd, TIOCGEXCL, &exclusive) == 0;
  close(fd);
  if (!asked) return Exclusive::kUnknown;
  return exclusive != 0 ? Exclusive::kYes : Exclusive::kNo;
}

// qemu's user-mode emulation does not pass TIOCGEXCL on to the kernel: only a
// run that ctest marks as emulated may go without the answer.
bool Emulated() {
  const char* emulator = std::getenv("TCUDVNT_EMULATOR");
  return emulator != nullptr && *emulator != '\0';
}

// "call: error (text)" of the failure kept for the handle, taken; empty for none.
std::string TakenCause(CommHandle handle) {
  CommFailure failure{};
  if (!CommTakeFailure(handle, &failure)) return "";
  char text[160];
  CommErrorText(failure.error, text, sizeof text);
  return std::string(failure.call) + ": " + text;
}

class CommPosixFailure : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "openpty";
    descriptors = OpenDescriptors();
    ClearLog();
  }
  void TearDown() override {
    syscalls = kSystemCalls;
    if (handle != 0 && handle != kInvalidHandle) CommClose(handle);
  }

  void Arm(const Fault& fault) {
    armed = fault;
    calls = 0;
    struck = 0;
    interrupted = false;
    syscalls = kFaulty;
  }

  struct Outcome {
    int32_t result;
    std::string bytes;
  };

  Outcome Run(const Case& c) {
    if (c.operation != Operation::kSioOpen) {
      EXPECT_EQ(SioOpen(pty.name().c_str(), &kLine, 0x0303, &handle), SIO_OK);
      EXPECT_EQ(SioSetReadTimeout(handle, 10), 100);  // 100 ms a byte
    }
    switch (c.operation) {
      case Operation::kSioOpen: {
        Arm(c.fault);
        const int32_t result = SioOpen(pty.name().c_str(), &kLine, 0x0303, &handle);
        syscalls = kSystemCalls;
        return {result, ""};
      }
      case Operation::kReadReply:
      case Operation::kCommRead:
        return ReadTheReply(c);
      case Operation::kSend: {
        ClearLog();
        Arm(c.fault);
        const int32_t result = Send("N01TA*\r", 7, handle, 0, FrameKind::kWrite);
        syscalls = kSystemCalls;
        return {result, pty.Take(7, 200)};
      }
      case Operation::kCommWrite: {
        EXPECT_TRUE(CommSetTimeouts(handle, CommTimeouts{0, 0, 100, 0, 50}));
        Arm(c.fault);
        uint32_t put = 99;
        const bool ok = CommWrite(handle, "N01TA*\r", 7, &put);
        syscalls = kSystemCalls;
        EXPECT_EQ(put, 0u);
        return {ok ? 1 : 0, pty.Take(7, 200)};
      }
      case Operation::kSioClose: {
        Arm(c.fault);
        const int32_t result = SioClose(handle);
        syscalls = kSystemCalls;
        return {result, ""};
      }
      case Operation::kInitFile: {
        TempCurrentDirectory directory;
        TempCurrentDirectory::Write("TCUDV03.INT", "TRACE = 1\r\n");
        Arm(c.fault);
        const bool on = TraceSwitchOf(3);
        syscalls = kSystemCalls;
        return {on ? 1 : 0, ""};
      }
      case Operation::kSleep: {
        Arm(c.fault);
        const auto start = std::chrono::steady_clock::now();
        CommSleep(30);
        const auto took = std::chrono::steady_clock::now() - start;
        syscalls = kSystemCalls;
        return {took >= std::chrono::milliseconds(30) ? 0 : 1, ""};
      }
    }
    return {-1, ""};
  }

  // After the frame, " 12." is waiting when the read begins; "5\r\n" comes 30 ms later.
  Outcome ReadTheReply(const Case& c) {
    EXPECT_EQ(Send("N01TA*\r", 7, handle, 0, FrameKind::kReadFirst), SEND_OK);
    EXPECT_EQ(pty.Take(7, 2000), "N01TA*\r");
    pty.Put(" 12.");
    QueueCounts counts{};
    for (int i = 0; i < 1000 && CommClearError(handle, &counts) && counts.cbInQue < 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::thread controller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pty.Put("5\r\n");
    });
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    Outcome outcome{};
    Arm(c.fault);
    if (c.operation == Operation::kReadReply) {
      size_t length = 0;
      outcome.result = ReadReply(buffer, sizeof buffer, handle, &length);
      outcome.bytes = std::string(buffer, std::strcspn(buffer, "#"));
      if (outcome.result == REPLY_OK) {
        EXPECT_EQ(length, 5u);
      }
    } else {
      uint32_t got = 99;
      outcome.result = CommRead(handle, buffer, 7, &got) ? 1 : 0;
      outcome.bytes = std::string(buffer, got);
    }
    syscalls = kSystemCalls;
    controller.join();
    return outcome;
  }

  // The port still reads and writes, once the fault is gone. The rest of a
  // reply may come ahead of "ok".
  void ExpectUsable() {
    ASSERT_NE(CommNotes(handle), nullptr);
    ASSERT_TRUE(CommSetTimeouts(handle, CommTimeouts{0, 0, 200, 0, 0}));
    pty.Put("ok");
    char bytes[64] = {};
    uint32_t got = 0;
    EXPECT_TRUE(CommRead(handle, bytes, sizeof bytes, &got));
    EXPECT_TRUE(std::string(bytes, got).ends_with("ok")) << std::string(bytes, got);
    pty.Take(64, 50);
    EXPECT_TRUE(CommWrite(handle, "hi", 2, &got));
    EXPECT_EQ(pty.Take(2), "hi");
  }

  // Nothing of the port is left: no record, no descriptor, no exclusive tty,
  // and the device opens again.
  void ExpectClosed() {
    EXPECT_EQ(CommNotes(handle), nullptr);
    handle = 0;
    EXPECT_EQ(OpenDescriptors(), descriptors);
    const Exclusive exclusive = ExclusiveNow(pty.path());
    if (exclusive == Exclusive::kUnknown) {
      EXPECT_TRUE(Emulated()) << "TIOCGEXCL failed outside an emulator";
    } else {
      EXPECT_EQ(exclusive, Exclusive::kNo);
    }
    const CommHandle again = CommOpen(pty.name().c_str());
    EXPECT_NE(again, kInvalidHandle);
    if (again != kInvalidHandle) {
      EXPECT_TRUE(CommClose(again));
    }
  }

  Pty pty;
  CommHandle handle = 0;
  int descriptors = -1;
};

TEST_P(CommPosixFailure, GivesTheNamedResultKeepsTheBytesAndLeavesNoHalfOpenPort) {
  const Case& c = GetParam();
  const Outcome outcome = Run(c);
  EXPECT_GT(struck, 0) << "the fault never struck";
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.bytes, c.bytes);
  if (c.operation == Operation::kSend) {
    EXPECT_EQ(LogTexts(), c.log);
  }
  if (c.operation == Operation::kReadReply && *c.cause != '\0') {
    EXPECT_THAT(LogTexts(),
                ::testing::Contains(std::string("LDIYY> ReadReply() cause: ") + c.cause));
  }
  // What the driver told, it took; what it did not tell is there to take, once.
  const bool told = c.operation == Operation::kSend || c.operation == Operation::kReadReply;
  const bool lone = c.operation == Operation::kSioOpen || c.operation == Operation::kSioClose;
  EXPECT_EQ(TakenCause(lone ? kInvalidHandle : handle), told ? "" : c.cause);
  EXPECT_EQ(TakenCause(lone ? kInvalidHandle : handle), "");
  if (c.after == After::kUsable) {
    ExpectUsable();
  } else {
    ExpectClosed();
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, CommPosixFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tcudv::test
