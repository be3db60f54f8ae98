// The transmitter of a POSIX port: the bytes' time on the wire, and the line
// status where the device has one.
#include "platform/comm_posix_transmitter.h"

#include <sys/ioctl.h>

#include "platform/comm_posix_clock.h"
#include "platform/comm_posix_line_speed.h"
#include "platform/comm_posix_syscalls.h"

namespace tcudv::posix {
namespace {

#ifdef TIOCSERGETLSR
constexpr unsigned long kGetLineStatus = TIOCSERGETLSR;
constexpr unsigned int kTransmitterEmpty = TIOCSER_TEMT;
#else
constexpr unsigned long kGetLineStatus = 0;  // no such request: no device has it
constexpr unsigned int kTransmitterEmpty = 0;
#endif

// A rate the device cannot tell is taken as the slowest a tty has.
constexpr uint32_t kSlowestRate = 50;

// Past the bytes' own time: a rate a little off its nominal value, and a USB
// adapter that takes the bytes from its bulk transfer a moment after the
// kernel counted them out. The margin is one character and this much more.
constexpr int64_t kMarginNs = 5'000'000;

bool TransmitterEmpty(int fd) {
  unsigned int lsr = 0;
  return Ioctl(fd, kGetLineStatus, &lsr) == 0 && (lsr & kTransmitterEmpty) != 0;
}

}  // namespace

bool HasLineStatus(int fd) {
  unsigned int lsr = 0;
  return kGetLineStatus != 0 && Ioctl(fd, kGetLineStatus, &lsr) == 0;
}

int64_t CharacterNs(const LineState& state) {
  // One and a half stop bits: the tty sends two.
  const int64_t bits =
      1 + state.byteSize + (state.parity != 0 ? 1 : 0) + (state.stopBits == 0 ? 1 : 2);
  const int64_t rate = state.baudRate != 0 ? state.baudRate : kSlowestRate;
  return (bits * 1'000'000'000 + rate - 1) / rate;
}

int64_t UnsetCharacterNs(int fd, const termios& t) {
  LineState longest{};
  longest.baudRate = ActualRate(fd, t);
  longest.byteSize = 8;
  longest.parity = 2;
  longest.stopBits = 2;
  return CharacterNs(longest);
}

void NoteWritten(PortRecord& port, uint32_t count) {
  const int64_t now = NowNs();
  const int64_t from = port.lastByteOutNs > now ? port.lastByteOutNs : now;
  port.lastByteOutNs = from + int64_t{count} * port.characterNs;
}

// Before the bytes' time has passed they are on the wire, whatever a status
// says: a USB adapter's status can be older than the bytes. Within the margin
// a transmitter that reports itself empty ends the wait; past the margin the
// bytes are out, also where the device never reports its transmitter empty.
bool StillSending(const PortRecord& port) {
  if (!port.modemLines && !port.lineStatus) return false;
  const int64_t now = NowNs();
  if (now < port.lastByteOutNs) return true;
  if (now >= port.lastByteOutNs + port.characterNs + kMarginNs) return false;
  return !port.lineStatus || !TransmitterEmpty(port.fd);
}

}  // namespace tcudv::posix
