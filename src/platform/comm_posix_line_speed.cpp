// Line speed on POSIX: the B constants, and Linux's termios2 for other rates.
#include "platform/comm_posix_line_speed.h"

#include <sys/ioctl.h>

#include "platform/comm_posix_syscalls.h"

namespace tcudv::posix {
namespace {

// A standard rate in bits per second and its termios B constant; kSpeeds lists only the constants
// this system defines, so every other rate is found in neither direction.
struct SpeedCode {
  uint32_t rate;
  speed_t code;
};

constexpr SpeedCode kSpeeds[] = {
    {50, B50},           {75, B75},     {110, B110},   {134, B134},     {150, B150},
    {200, B200},         {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

// Searches kSpeeds for the constant and gives its rate, or 0 for a constant not listed there, such
// as B0.
uint32_t RateOf(speed_t code) {
  for (const SpeedCode& s : kSpeeds) {
    if (s.code == code) return s.rate;
  }
  return 0;
}

}  // namespace

// Leaves *code untouched when it returns false. For example, 57600 is found only where B57600 is
// defined.
bool SpeedCodeOf(uint32_t rate, speed_t* code) {
  for (const SpeedCode& s : kSpeeds) {
    if (s.rate == rate) {
      *code = s.code;
      return true;
    }
  }
  return false;
}

#if defined(__linux__) && defined(CBAUD) &&                                                  \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || \
     defined(__riscv))
namespace {

// Linux's termios2 (the asm-generic layout), for rates without a B constant.
struct KernelTermios2 {
  tcflag_t c_iflag;
  tcflag_t c_oflag;
  tcflag_t c_cflag;
  tcflag_t c_lflag;
  cc_t c_line;
  cc_t c_cc[19];
  speed_t c_ispeed;
  speed_t c_ospeed;
};
// Both request numbers encode the struct's size, so KernelTermios2 must match the kernel's layout
// exactly, or the ioctl names another request.
constexpr unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);
constexpr unsigned long kSetTermios2 = _IOW('T', 0x2B, KernelTermios2);
constexpr tcflag_t kBOther = 0010000;

}  // namespace

bool SetOtherRate(int fd, uint32_t rate) {
  KernelTermios2 t{};
  if (Ioctl(fd, kGetTermios2, &t) != 0) return false;
  // The input speed field lies 16 bits above the output one. Both are set to kBOther so that the
  // kernel takes c_ispeed and c_ospeed as the rate.
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << 16));  // output and input speed
  t.c_cflag |= kBOther | (kBOther << 16);
  t.c_ispeed = rate;
  t.c_ospeed = rate;
  return Ioctl(fd, kSetTermios2, &t) == 0;
}

uint32_t ActualRate(int fd, const termios& t) {
  KernelTermios2 t2{};
  // If the ioctl fails or reports 0, this falls back to t's output B constant, and gives 0 when
  // that constant is not in kSpeeds.
  if (Ioctl(fd, kGetTermios2, &t2) == 0 && t2.c_ospeed != 0) return t2.c_ospeed;
  return RateOf(cfgetospeed(&t));
}
#else
// Only the standard rates here.
bool SetOtherRate(int, uint32_t) {
  // Without termios2, a rate with no B constant always fails here after the termios fields are
  // applied.
  return false;
}

uint32_t ActualRate(int, const termios& t) {
  return RateOf(cfgetospeed(&t));
}
#endif

}  // namespace tcudv::posix
