// RTS, break and the queue counts on POSIX: ioctl on the open tty.
#include "platform/comm_posix_line_control.h"

#include <sys/ioctl.h>

#include "platform/comm.h"
#include "platform/comm_posix_syscalls.h"

namespace tcudv {
namespace posix {
namespace {

#ifdef TIOCSERGETLSR
constexpr unsigned long kGetLineStatus = TIOCSERGETLSR;
constexpr unsigned int kTransmitterEmpty = TIOCSER_TEMT;
#else
constexpr unsigned long kGetLineStatus = 0;  // no such request: no device has it
constexpr unsigned int kTransmitterEmpty = 0;
#endif

// Whether a byte is still in the transmitter's shift register.
bool TransmitterBusy(int fd) {
  unsigned int lsr = 0;
  return Ioctl(fd, kGetLineStatus, &lsr) == 0 && (lsr & kTransmitterEmpty) == 0;
}

}  // namespace

bool ModemBits(const PortRecord& port, int bits, bool raise) {
  return port.modemLines && Ioctl(FdOf(&port), raise ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool HasModemLines(int fd) {
  int none = 0;
  return Ioctl(fd, TIOCMBIS, &none) == 0;
}

bool HasLineStatus(int fd) {
  unsigned int lsr = 0;
  return kGetLineStatus != 0 && Ioctl(fd, kGetLineStatus, &lsr) == 0;
}

}  // namespace posix

using namespace posix;

bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery query) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = FdOf(port);
  int in = 0;
  int out = 0;
  if (query != QueueQuery::kOutput && Ioctl(fd, FIONREAD, &in) != 0) return false;
  if (query != QueueQuery::kInput) {
    if (Ioctl(fd, TIOCOUTQ, &out) != 0) return false;
    // A byte still in the shift register is waiting too: RTS must not drop under it.
    if (out == 0 && port->lineStatus && TransmitterBusy(fd)) out = 1;
  }
  if (counts != nullptr) {
    counts->cbInQue = query == QueueQuery::kOutput
                          ? 0
                          : (in > 0 ? static_cast<uint32_t>(in) : 0) + Buffered(*port);
    counts->cbOutQue = out > 0 ? static_cast<uint32_t>(out) : 0;
  }
  return true;
}

bool CommSetRts(CommHandle handle) {
  PortRecord* port = TtyOf(handle);
  return port != nullptr && ModemBits(*port, TIOCM_RTS, true);
}

bool CommClearRts(CommHandle handle) {
  PortRecord* port = TtyOf(handle);
  return port != nullptr && ModemBits(*port, TIOCM_RTS, false);
}

bool CommSetBreak(CommHandle handle) {
  PortRecord* port = TtyOf(handle);
  return port != nullptr && Ioctl(FdOf(port), TIOCSBRK) == 0;
}

bool CommClearBreak(CommHandle handle) {
  PortRecord* port = TtyOf(handle);
  return port != nullptr && Ioctl(FdOf(port), TIOCCBRK) == 0;
}

}  // namespace tcudv
