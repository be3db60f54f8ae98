// The line state of a tty on POSIX: the DCB's fields in termios, and the
// ones termios cannot hold kept in the port's record.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "platform/comm.h"
#include "platform/comm_posix_failure.h"
#include "platform/comm_posix_line_control.h"
#include "platform/comm_posix_line_speed.h"
#include "platform/comm_posix_optional_flags.h"
#include "platform/comm_posix_port_table.h"
#include "platform/comm_posix_syscalls.h"
#include "platform/comm_posix_transmitter.h"

namespace tcudv {

using namespace posix;

namespace {

// A value of a framing field and the c_cflag bits that carry it. The first pair
// of a field is what flags no pair has are read as.
struct FlagPair {
  uint8_t value;
  tcflag_t flags;
};

constexpr FlagPair kByteSizes[] = {{8, CS8}, {7, CS7}, {6, CS6}, {5, CS5}};
constexpr FlagPair kParities[] = {
    {0, 0},
    {1, PARENB | PARODD},
    {2, PARENB},
#ifdef CMSPAR
    {3, PARENB | PARODD | CMSPAR},
    {4, PARENB | CMSPAR},
#endif
};
// One and a half stop bits: the nearest a tty has is two.
constexpr FlagPair kStopBits[] = {{0, 0}, {2, CSTOPB}, {1, CSTOPB}};

struct FramingField {
  uint8_t LineState::*member;
  tcflag_t mask;
  std::span<const FlagPair> pairs;
};

constexpr FramingField kFramingFields[] = {
    {&LineState::byteSize, CSIZE, kByteSizes},
    {&LineState::parity, PARENB | PARODD | kCmspar, kParities},
    {&LineState::stopBits, CSTOPB, kStopBits},
};

// A pseudo-terminal has no framing and forces CS8 without parity: the port
// takes the state all the same, and reports the framing it was given.
constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CSTOPB | kCmspar;

// The value that c_cflag's bits give; where two values share the bits, the one
// the port was given.
uint8_t ValueOf(const FramingField& field, tcflag_t cflag, uint8_t given) {
  const tcflag_t flags = cflag & field.mask;
  const FlagPair* found = nullptr;
  for (const FlagPair& pair : field.pairs) {
    if (pair.flags != flags) continue;
    if (pair.value == given) return given;
    if (found == nullptr) found = &pair;
  }
  return found != nullptr ? found->value : field.pairs.front().value;
}

// c_cflag with the field's bits for value; false for a value the tty cannot hold.
bool PutValue(const FramingField& field, uint8_t value, tcflag_t* cflag) {
  for (const FlagPair& pair : field.pairs) {
    if (pair.value != value) continue;
    *cflag = (*cflag & ~field.mask) | pair.flags;
    return true;
  }
  return false;
}

// A switch of the line state and the termios flag that holds it.
struct FlagSwitch {
  bool LineState::*member;
  tcflag_t termios::*word;
  tcflag_t flag;  // 0: the system has no such flag
};

constexpr FlagSwitch kSwitches[] = {
    {&LineState::fOutxCtsFlow, &termios::c_cflag, kCrtscts},
    {&LineState::fOutX, &termios::c_iflag, IXON},
    {&LineState::fInX, &termios::c_iflag, IXOFF},
};

// A character of the line state and its place in c_cc.
struct ControlChar {
  char LineState::*member;
  size_t index;
};

constexpr ControlChar kControlChars[] = {
    {&LineState::xonChar, VSTART},
    {&LineState::xoffChar, VSTOP},
};

// Whether the device holds everything that was asked of it but the framing.
bool OnlyFramingRefused(int fd, const termios& wanted) {
  termios applied{};
  if (GetTermios(fd, &applied) != 0) return false;
  return applied.c_iflag == wanted.c_iflag && applied.c_oflag == wanted.c_oflag &&
         applied.c_lflag == wanted.c_lflag &&
         (applied.c_cflag & ~kFraming) == (wanted.c_cflag & ~kFraming) &&
         std::memcmp(applied.c_cc, wanted.c_cc, sizeof applied.c_cc) == 0;
}

// The termios fields of the state into t; false for a state a tty cannot hold.
bool ToTermios(const LineState& state, termios* t) {
  for (const FramingField& field : kFramingFields) {
    if (!PutValue(field, state.*field.member, &t->c_cflag)) return false;
  }
  for (const FlagSwitch& s : kSwitches) {
    t->*s.word &= ~s.flag;
    if (state.*s.member) t->*s.word |= s.flag;
  }
  for (const ControlChar& c : kControlChars) t->c_cc[c.index] = static_cast<cc_t>(state.*c.member);
  return true;
}

// The termios fields into the state; given is what the port was last given.
void FromTermios(const termios& t, const LineState& given, LineState* state) {
  for (const FramingField& field : kFramingFields) {
    state->*field.member = ValueOf(field, t.c_cflag, given.*field.member);
  }
  for (const FlagSwitch& s : kSwitches) {
    if (s.flag != 0) state->*s.member = (t.*s.word & s.flag) != 0;
  }
  for (const ControlChar& c : kControlChars) state->*c.member = static_cast<char>(t.c_cc[c.index]);
}

}  // namespace

bool CommGetState(CommHandle handle, LineState* state) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = port->fd;
  termios t{};
  if (GetTermios(fd, &t) != 0) return Failed(port, "tcgetattr");

  LineState s = port->kept;
  s.baudRate = ActualRate(fd, t);
  FromTermios(t, port->kept, &s);
  if (port->framingKept) {
    s.byteSize = port->kept.byteSize;
    s.parity = port->kept.parity;
    s.stopBits = port->kept.stopBits;
  }
  *state = s;
  return true;
}

bool CommSetState(CommHandle handle, const LineState& state) {
  PortRecord* port = TtyOf(handle);
  if (port == nullptr) return false;
  const int fd = port->fd;
  termios t{};
  if (GetTermios(fd, &t) != 0) return Failed(port, "tcgetattr");
  // A framing a tty cannot hold, and B0, which would hang the line up, are
  // refused as the system would refuse them.
  if (!ToTermios(state, &t) || state.baudRate == 0) return FailedWith(port, "tcsetattr", EINVAL);
  speed_t code = 0;
  const bool standard = SpeedCodeOf(state.baudRate, &code);
  if (standard && (cfsetispeed(&t, code) != 0 || cfsetospeed(&t, code) != 0)) {
    return Failed(port, "cfsetspeed");
  }
  // The C library calls a change that took no effect at all an error, as when
  // the framing is all that differs on a pseudo-terminal already set up.
  if (SetTermios(fd, t) != 0) {
    const int error = errno;
    if (error != EINVAL || !OnlyFramingRefused(fd, t)) return FailedWith(port, "tcsetattr", error);
  }
  if (!standard && !SetOtherRate(fd, state.baudRate)) return Failed(port, "ioctl(TCSETS2)");

  termios applied{};
  if (GetTermios(fd, &applied) != 0) return Failed(port, "tcgetattr");
  port->framingKept = (applied.c_cflag & kFraming) != (t.c_cflag & kFraming);

  // DTR and RTS as the control fields say; a device without modem lines
  // (a pseudo-terminal) takes the state all the same.
  ModemBits(*port, TIOCM_DTR, state.fDtrControl != DTR_CONTROL_DISABLE);
  ModemBits(*port, TIOCM_RTS,
            state.fRtsControl != RTS_CONTROL_DISABLE && state.fRtsControl != RTS_CONTROL_TOGGLE);

  port->kept = state;
  port->characterNs = CharacterNs(state);
  return true;
}

}  // namespace tcudv
