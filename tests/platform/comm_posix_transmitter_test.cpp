// When Send may drop RTS on POSIX: not before the frame's bytes have had their
// time on the wire at the port's rate, and not much after, whatever the
// device's line status says. A pseudo-terminal is made to answer as a serial
// driver does, through the layer's table of system calls: modem lines that
// switch, and a line-status request that reports the transmitter busy for
// ever (as qemu's FT232 under ftdi_sio does), empty at once, or not at all.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/comm.h"
#include "platform/comm_posix_syscalls.h"
#include "serial/line.h"
#include "serial/sio.h"
#include "support/log_capture.h"
#include "support/pty.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;
using posix::kSystemCalls;
using posix::syscalls;
using std::chrono::milliseconds;

enum class LineStatus { kNone, kBusyForEver, kEmpty };

struct Device {
  const char* name;
  bool modemLines;
  LineStatus lineStatus;
  bool wire;  // the bytes take their time: everything but a pseudo-terminal
};

void PrintTo(const Device& d, std::ostream* os) {
  *os << d.name;
}

// What the device is, and when the frame's calls were made.
Device device{};
Clock::time_point written{};
Clock::time_point rtsDropped{};

int DeviceIoctl(int fd, unsigned long request, void* argument) {
  if (request == TIOCSERGETLSR && device.lineStatus != LineStatus::kNone) {
    *static_cast<unsigned int*>(argument) =
        device.lineStatus == LineStatus::kEmpty ? TIOCSER_TEMT : 0;
    return 0;
  }
  if (request == TIOCSERGETLSR) {
    errno = ENOTTY;
    return -1;
  }
  if ((request == TIOCMBIS || request == TIOCMBIC) && device.modemLines) {
    if (request == TIOCMBIC && (*static_cast<int*>(argument) & TIOCM_RTS) != 0) {
      rtsDropped = Clock::now();
    }
    return 0;
  }
  return kSystemCalls.ioctl(fd, request, argument);
}

ssize_t DeviceWrite(int fd, const void* data, size_t count) {
  written = Clock::now();
  return kSystemCalls.write(fd, data, count);
}

// 150 baud, 7 data bits, even parity, one stop bit: 10 bits a character, so
// the frame's 7 bytes need 467 ms on the wire.
const LdiLineParams kSlowLine{150, 7, 0, 2};
const char kFrame[] = "N01TA*\r";
constexpr milliseconds kBytesTime{467};
// Send's own bound for a queue that never empties is 5 s: far from this.
constexpr milliseconds kWellInsideTheBound{2500};

const std::vector<std::string> kNoLines{};
const std::vector<std::string> kRtsFailed{"LDIYY> Send() EscapeCommFunction() failed",
                                          "LDIYY> Send() EscapeCommFunction() failed"};

class Transmitter : public ::testing::TestWithParam<Device> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "openpty";
    device = GetParam();
    rtsDropped = {};
    syscalls.ioctl = &DeviceIoctl;
    syscalls.write = &DeviceWrite;
    ASSERT_EQ(SioOpen(pty.name().c_str(), &kSlowLine, 0x0303, &handle), SIO_OK);
    ClearLog();
  }
  void TearDown() override {
    if (handle != 0 && handle != kInvalidHandle) CommClose(handle);
    syscalls = kSystemCalls;
  }

  Pty pty;
  CommHandle handle = 0;
};

TEST_P(Transmitter, SendEndsOnceTheBytesHadTheirTimeAndNotBefore) {
  const Device& d = GetParam();
  const int32_t result = Send(kFrame, 7, handle, 0, FrameKind::kWrite);
  const Clock::time_point returned = Clock::now();

  EXPECT_EQ(result, SEND_OK);
  EXPECT_EQ(LogTexts(), d.modemLines ? kNoLines : kRtsFailed);
  EXPECT_EQ(pty.Take(7), kFrame);
  if (d.wire) {
    // RTS stays up under the last stop bit, and the frame is not abandoned.
    // Where RTS cannot switch, Send's return shows when it would have dropped.
    EXPECT_GE((d.modemLines ? rtsDropped : returned) - written, kBytesTime);
    EXPECT_LT(returned - written, kWellInsideTheBound);
  } else {
    // No wire, nothing to wait for beyond the queue and the 15 ms.
    EXPECT_LT(returned - written, kBytesTime);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, Transmitter, ::testing::Values(
    Device{"LineStatusBusyForEver", true,  LineStatus::kBusyForEver, true},
    Device{"LineStatusEmptyAtOnce", true,  LineStatus::kEmpty,       true},
    Device{"NoLineStatus",          true,  LineStatus::kNone,        true},
    Device{"LineStatusOnly",        false, LineStatus::kBusyForEver, true},
    Device{"PseudoTerminal",        false, LineStatus::kNone,        false}),
    [](const ::testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tcudv::test
