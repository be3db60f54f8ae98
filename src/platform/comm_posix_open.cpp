// Opening and closing a port on POSIX: the device's path, exclusive use, raw mode.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/comm.h"
#include "platform/comm_posix_failure.h"
#include "platform/comm_posix_line_control.h"
#include "platform/comm_posix_optional_flags.h"
#include "platform/comm_posix_port_table.h"
#include "platform/comm_posix_syscalls.h"
#include "platform/comm_posix_transmitter.h"
#include "platform/fresh_port.h"

namespace tcudv {

using namespace posix;

namespace {

// A name that starts with "/", "./" or "../" is taken as a path.
bool IsPath(const char* name) {
  return name[0] == '/' || std::strncmp(name, "./", 2) == 0 || std::strncmp(name, "../", 3) == 0;
}

// "NUL" is the null device, a path is taken as it is, any other name is a
// device under /dev: "ttyUSB0", "pts/3".
bool PathOf(const char* name, char* path, size_t size) {
  const char* prefix = "";
  if (std::strcmp(name, "NUL") == 0) {
    name = "/dev/null";
  } else if (!IsPath(name)) {
    prefix = "/dev/";
  }
  const size_t prefixLength = std::strlen(prefix);
  const size_t nameLength = std::strlen(name);
  if (nameLength == 0 || prefixLength + nameLength + 1 > size) return false;
  std::memcpy(path, prefix, prefixLength);
  std::memcpy(path + prefixLength, name, nameLength + 1);
  return true;
}

// A Windows comm handle has no line discipline: input and output pass untouched.
void MakeRaw(termios* t) {
  t->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                       IXON | IXOFF | IXANY | INPCK | IGNPAR);
  t->c_iflag &= ~static_cast<tcflag_t>(kIuclc | kImaxbel);
  t->c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t->c_cflag |= CREAD | CLOCAL;
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = 0;
}

// Gives up an open that failed part way at call, keeping why: the tty is left
// shareable as it was found, and the descriptor (with its lock) is closed.
CommHandle Abandon(int fd, bool exclusive, const char* call) {
  Failed(nullptr, call);
  if (exclusive) Ioctl(fd, TIOCNXCL);
  CloseOnce(fd);
  return kInvalidHandle;
}

// Opens the device at path into port, which it fills; kInvalidHandle, with
// why kept, when the device does not open as a port.
CommHandle OpenInto(PortRecord& port, const char* path) {
  const int fd =
      Retried([&] { return syscalls.open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    Failed(nullptr, "open");
    return kInvalidHandle;
  }

  // Whatever has no terminal attributes (the null device, a file) is no tty.
  termios t{};
  const bool tty = GetTermios(fd, &t) == 0;
  if (!tty && errno != ENOTTY) return Abandon(fd, false, "tcgetattr");
  if (tty) {
    // Exclusive as on Windows: the lock stops a second open from this process
    // or another (TIOCEXCL alone does not stop root).
    if (Retried([&] { return syscalls.flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
      return Abandon(fd, false, "flock");
    }
    if (Ioctl(fd, TIOCEXCL) != 0) return Abandon(fd, false, "ioctl(TIOCEXCL)");
    MakeRaw(&t);
    if (SetTermios(fd, t) != 0) return Abandon(fd, true, "tcsetattr");
  }

  port.fd = fd;
  port.tty = tty;
  port.framingKept = false;
  port.modemLines = tty && HasModemLines(fd);
  port.lineStatus = tty && HasLineStatus(fd);
  port.notes = PortNotes{};
  port.aheadAt = 0;
  port.aheadEnd = 0;
  port.kept = kFreshLineState;
  port.characterNs = tty ? UnsetCharacterNs(fd, t) : 0;
  port.lastByteOutNs = 0;
  port.timeouts = kFreshTimeouts;
  port.failure = CommFailure{};
  return Publish(port);
}

}  // namespace

CommHandle CommOpen(const char* name) {
  ForgetLoneFailure();
  char path[256];
  if (name == nullptr || !PathOf(name, path, sizeof path)) {
    FailedWith(nullptr, "open", ENAMETOOLONG);
    return kInvalidHandle;
  }
  PortRecord* port = TakeFreeRecord();
  if (port == nullptr) {
    FailedWith(nullptr, "open", EMFILE);
    return kInvalidHandle;
  }
  const CommHandle handle = OpenInto(*port, path);
  if (handle == kInvalidHandle) FreeRecord(*port);
  return handle;
}

bool CommClose(CommHandle handle) {
  PortRecord* port = PortOf(handle);
  if (port == nullptr) return FailedWith(nullptr, "close", EBADF);
  const int fd = port->fd;
  if (port->tty) Ioctl(fd, TIOCNXCL);
  KeepUntakenFailure(*port);
  // The record goes first: once closed, the descriptor's number may be another file's.
  FreeRecord(*port);
  return CloseOnce(fd) || Failed(nullptr, "close");
}

}  // namespace tcudv
