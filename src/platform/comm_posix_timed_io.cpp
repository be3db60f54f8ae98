// Reads and writes on POSIX with the time-outs of a Windows comm port,
// measured on the monotonic clock with poll.
#include <poll.h>

#include <cerrno>

#include "platform/comm.h"
#include "platform/comm_posix_clock.h"
#include "platform/comm_posix_failure.h"
#include "platform/comm_posix_port_table.h"
#include "platform/comm_posix_syscalls.h"
#include "platform/comm_posix_transmitter.h"

namespace tcudv {

using namespace posix;

bool CommGetTimeouts(CommHandle handle, CommTimeouts* timeouts) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  *timeouts = port->timeouts;
  return true;
}

bool CommSetTimeouts(CommHandle handle, const CommTimeouts& timeouts) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  port->timeouts = timeouts;
  return true;
}

bool CommSetupQueues(CommHandle handle, uint32_t, uint32_t) {
  // The kernel's tty buffers are its own; only a port can be asked.
  return TtyOf(handle) != nullptr;
}

bool CommRead(CommHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  PortRecord* port = PortOf(handle);
  if (port == nullptr) return false;
  const int fd = port->fd;
  unsigned char* const bytes = static_cast<unsigned char*>(buffer);

  // The Windows rules: interval MAXDWORD and the rest 0 returns at once with
  // what is there; all 0 waits for every byte; else the total time-out
  // multiplier * count + constant, and between bytes the interval, if set.
  const CommTimeouts t = port->timeouts;
  const bool atOnce = t.readIntervalTimeout == 0xFFFFFFFFu && t.readTotalTimeoutMultiplier == 0 &&
                      t.readTotalTimeoutConstant == 0;
  const uint64_t totalMs =
      uint64_t{t.readTotalTimeoutMultiplier} * count + t.readTotalTimeoutConstant;
  const int64_t start = NowNs();
  const int64_t totalDeadline =
      atOnce ? start
      : (t.readTotalTimeoutMultiplier == 0 && t.readTotalTimeoutConstant == 0)
          ? kNoDeadline
          : start + static_cast<int64_t>(totalMs) * 1000000;
  const bool interval = t.readIntervalTimeout != 0 && t.readIntervalTimeout != 0xFFFFFFFFu;

  uint32_t got = TakeAhead(*port, bytes, count);
  if (bytesRead != nullptr) *bytesRead = got;
  bool woken = false;  // poll saw the descriptor ready since the last bytes came
  while (got < count) {
    // Bytes already waiting are taken at once: the bytes of a reply mostly come
    // together, and a read costs one system call where poll and read cost two.
    // A short request reads ahead into the port's buffer; a long one directly.
    const bool ahead = count - got < kAheadSize;
    const ssize_t n = Retried([&] {
      return ahead ? syscalls.read(fd, port->ahead, kAheadSize)
                   : syscalls.read(fd, bytes + got, count - got);
    });
    if (n > 0) {
      if (ahead) {
        port->aheadAt = 0;
        port->aheadEnd = static_cast<uint32_t>(n);
        got += TakeAhead(*port, bytes + got, count - got);
      } else {
        got += static_cast<uint32_t>(n);
      }
      if (bytesRead != nullptr) *bytesRead = got;
      woken = false;
      continue;
    }
    // A raw tty answers 0 when nothing is waiting, and after poll saw it ready
    // only when the line hung up; elsewhere 0 is the end of the file.
    if (n == 0 && (!port->tty || woken)) break;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Failed(port, "read");
    if (atOnce) break;  // what was there has been taken: no wait, no poll

    int64_t deadline = totalDeadline;
    if (interval && got > 0) {
      const int64_t gap = NowNs() + int64_t{t.readIntervalTimeout} * 1000000;
      if (gap < deadline) deadline = gap;
    }
    // Checked before each wait, as well as after one that timed out: a device
    // that polls ready and then has nothing to read must not hold the read.
    if (PollWait(deadline) == 0) break;  // the time-out passed: success with what came
    pollfd p{fd, POLLIN, 0};
    const int ready = Retried([&] { return syscalls.poll(&p, 1, PollWait(deadline)); });
    if (ready < 0) return Failed(port, "poll");
    if (ready == 0) {
      if (deadline != kNoDeadline && NowNs() < deadline) continue;  // poll woke a little early
      break;  // the time-out passed: success with what came
    }
    woken = true;
  }
  return true;
}

bool CommWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* bytesWritten) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  PortRecord* port = PortOf(handle);
  if (port == nullptr) return false;
  const int fd = port->fd;
  const unsigned char* const bytes = static_cast<const unsigned char*>(data);

  // The Windows rule: multiplier * count + constant, and none when both are 0.
  // The serial library sets 10 ms a byte and 5 s, so no write waits for ever.
  const CommTimeouts t = port->timeouts;
  const uint64_t totalMs =
      uint64_t{t.writeTotalTimeoutMultiplier} * count + t.writeTotalTimeoutConstant;
  const int64_t deadline =
      totalMs == 0 ? kNoDeadline : NowNs() + static_cast<int64_t>(totalMs) * 1000000;

  uint32_t put = 0;
  while (put < count) {
    const ssize_t n = Retried([&] { return syscalls.write(fd, bytes + put, count - put); });
    if (n > 0) {
      put += static_cast<uint32_t>(n);
      NoteWritten(*port, static_cast<uint32_t>(n));
      if (bytesWritten != nullptr) *bytesWritten = put;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Failed(port, "write");
    // Also a device that polls ready and takes nothing meets the bound.
    if (PollWait(deadline) == 0) break;
    pollfd p{fd, POLLOUT, 0};
    if (Retried([&] { return syscalls.poll(&p, 1, PollWait(deadline)); }) < 0) {
      return Failed(port, "poll");
    }
  }
  return true;
}

}  // namespace tcudv
