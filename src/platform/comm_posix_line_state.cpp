// The line state of a tty on POSIX: the DCB's fields in termios, and the
// ones termios cannot hold kept in the port's record.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

#include "platform/comm.h"
#include "platform/comm_posix_line_control.h"
#include "platform/comm_posix_line_speed.h"
#include "platform/comm_posix_port_table.h"

namespace tcudv {

using namespace posix;

namespace {

// Mark and space parity and hardware flow control, where the system has them;
// 0 where it has not, so that asking for them fails and reading finds none.
#ifdef CMSPAR
constexpr tcflag_t kCmspar = CMSPAR;
#else
constexpr tcflag_t kCmspar = 0;
#endif
#ifdef CRTSCTS
constexpr tcflag_t kCrtscts = CRTSCTS;
#else
constexpr tcflag_t kCrtscts = 0;
#endif

// Whether the device holds everything that was asked of it but the framing.
bool OnlyFramingRefused(int fd, const termios& wanted, tcflag_t framing) {
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) return false;
  return applied.c_iflag == wanted.c_iflag && applied.c_oflag == wanted.c_oflag &&
         applied.c_lflag == wanted.c_lflag &&
         (applied.c_cflag & ~framing) == (wanted.c_cflag & ~framing) &&
         std::memcmp(applied.c_cc, wanted.c_cc, sizeof applied.c_cc) == 0;
}

}  // namespace

bool CommGetState(CommHandle handle, LineState* state) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = FdOf(port);
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;

  LineState s = port->kept;
  s.baudRate = ActualRate(fd, t);
  switch (t.c_cflag & CSIZE) {
    case CS5:
      s.byteSize = 5;
      break;
    case CS6:
      s.byteSize = 6;
      break;
    case CS7:
      s.byteSize = 7;
      break;
    default:
      s.byteSize = 8;
      break;
  }
  if (!(t.c_cflag & PARENB)) {
    s.parity = 0;
  } else if (t.c_cflag & kCmspar) {
    s.parity = (t.c_cflag & PARODD) ? 3 : 4;
  } else {
    s.parity = (t.c_cflag & PARODD) ? 1 : 2;
  }
  if (!(t.c_cflag & CSTOPB)) {
    s.stopBits = 0;
  } else {
    s.stopBits = port->kept.stopBits == 1 ? 1 : 2;  // one and a half is kept; the line has two
  }
  if (port->framingKept) {
    s.byteSize = port->kept.byteSize;
    s.parity = port->kept.parity;
    s.stopBits = port->kept.stopBits;
  }
  if (kCrtscts != 0) s.fOutxCtsFlow = (t.c_cflag & kCrtscts) != 0;
  s.fOutX = (t.c_iflag & IXON) != 0;
  s.fInX = (t.c_iflag & IXOFF) != 0;
  s.xonChar = static_cast<char>(t.c_cc[VSTART]);
  s.xoffChar = static_cast<char>(t.c_cc[VSTOP]);
  *state = s;
  return true;
}

bool CommSetState(CommHandle handle, const LineState& state) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = FdOf(port);
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;

  tcflag_t size = 0;
  switch (state.byteSize) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return false;
  }
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | size;

  t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
  t.c_cflag &= ~kCmspar;
  switch (state.parity) {
    case 0:
      break;
    case 1:
      t.c_cflag |= PARENB | PARODD;
      break;
    case 2:
      t.c_cflag |= PARENB;
      break;
    case 3:
      if (kCmspar == 0) return false;
      t.c_cflag |= PARENB | PARODD | kCmspar;
      break;
    case 4:
      if (kCmspar == 0) return false;
      t.c_cflag |= PARENB | kCmspar;
      break;
    default:
      return false;
  }

  switch (state.stopBits) {
    case 0:
      t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
      break;
    case 1:  // one and a half: the nearest a tty has is two
    case 2:
      t.c_cflag |= CSTOPB;
      break;
    default:
      return false;
  }

  if (state.fOutxCtsFlow) {
    t.c_cflag |= kCrtscts;
  } else {
    t.c_cflag &= ~kCrtscts;
  }
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  if (state.fOutX) t.c_iflag |= IXON;
  if (state.fInX) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(state.xonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(state.xoffChar);

  if (state.baudRate == 0) return false;  // B0 would hang the line up
  speed_t code = 0;
  const bool standard = SpeedCodeOf(state.baudRate, &code);
  if (standard && (cfsetispeed(&t, code) != 0 || cfsetospeed(&t, code) != 0)) return false;
  // A pseudo-terminal has no framing and forces CS8 without parity: the port
  // takes the state all the same, and reports the framing it was given.
  constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CSTOPB | kCmspar;
  // The C library calls a change that took no effect at all an error, as when
  // the framing is all that differs on a pseudo-terminal already set up.
  if (tcsetattr(fd, TCSANOW, &t) != 0 &&
      (errno != EINVAL || !OnlyFramingRefused(fd, t, kFraming))) {
    return false;
  }
  if (!standard && !SetOtherRate(fd, state.baudRate)) return false;

  termios applied{};
  if (tcgetattr(fd, &applied) != 0) return false;
  port->framingKept = (applied.c_cflag & kFraming) != (t.c_cflag & kFraming);

  // DTR and RTS as the control fields say; a device without modem lines
  // (a pseudo-terminal) takes the state all the same.
  if (state.fDtrControl == DTR_CONTROL_DISABLE) {
    ModemBits(*port, TIOCM_DTR, false);
  } else {
    ModemBits(*port, TIOCM_DTR, true);
  }
  if (state.fRtsControl == RTS_CONTROL_DISABLE || state.fRtsControl == RTS_CONTROL_TOGGLE) {
    ModemBits(*port, TIOCM_RTS, false);
  } else {
    ModemBits(*port, TIOCM_RTS, true);
  }

  port->kept = state;
  return true;
}

}  // namespace tcudv
