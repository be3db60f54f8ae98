// RTS, break and the queue counts on POSIX: ioctl on the open tty.
#include "platform/comm_posix_line_control.h"

#include <sys/ioctl.h>

#include "platform/comm.h"
#include "platform/comm_posix_failure.h"
#include "platform/comm_posix_syscalls.h"
#include "platform/comm_posix_transmitter.h"

namespace tcudv {
namespace posix {

bool ModemBits(const PortRecord& port, int bits, bool raise) {
  return port.modemLines && Ioctl(port.fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool HasModemLines(int fd) {
  int none = 0;
  return Ioctl(fd, TIOCMBIS, &none) == 0;
}

}  // namespace posix

using namespace posix;

bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery query) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = port->fd;
  int in = 0;
  int out = 0;
  if (query != QueueQuery::kOutput && Ioctl(fd, FIONREAD, &in) != 0) {
    return Failed(port, "ioctl(FIONREAD)");
  }
  if (query != QueueQuery::kInput) {
    if (Ioctl(fd, TIOCOUTQ, &out) != 0) return Failed(port, "ioctl(TIOCOUTQ)");
    // A byte still on its way out is waiting too: RTS must not drop under it.
    if (out == 0 && StillSending(*port)) out = 1;
  }
  if (counts != nullptr) {
    counts->cbInQue = query == QueueQuery::kOutput
                          ? 0
                          : (in > 0 ? static_cast<uint32_t>(in) : 0) + Buffered(*port);
    counts->cbOutQue = out > 0 ? static_cast<uint32_t>(out) : 0;
  }
  return true;
}

namespace {

// A device without modem lines (a pseudo-terminal) has no RTS to fail: no system call, no cause.
bool SwitchRts(CommHandle handle, bool raise) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr || !port->modemLines) return false;
  return ModemBits(*port, TIOCM_RTS, raise) ||
         Failed(port, raise ? "ioctl(TIOCMBIS)" : "ioctl(TIOCMBIC)");
}

bool Break(CommHandle handle, unsigned long request, const char* call) {
  PortRecord* port = TtyOf(handle);
  return port != nullptr && (Ioctl(port->fd, request) == 0 || Failed(port, call));
}

}  // namespace

bool CommSetRts(CommHandle handle) {
  return SwitchRts(handle, true);
}

bool CommClearRts(CommHandle handle) {
  return SwitchRts(handle, false);
}

bool CommSetBreak(CommHandle handle) {
  return Break(handle, TIOCSBRK, "ioctl(TIOCSBRK)");
}

bool CommClearBreak(CommHandle handle) {
  return Break(handle, TIOCCBRK, "ioctl(TIOCCBRK)");
}

}  // namespace tcudv
