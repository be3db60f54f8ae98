// The POSIX layer's table of system calls, holding the system's own calls.
#include "platform/comm_posix_syscalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tcudv::posix {
namespace {

// open and ioctl take their last argument as C varargs: called here with it.
int SystemOpen(const char* path, int flags) {
  return ::open(path, flags);
}

int SystemIoctl(int fd, unsigned long request, void* argument) {
  return ::ioctl(fd, request, argument);
}

// clock_nanosleep returns its error; the table's convention is -1 and errno.
int SystemSleepUntil(const timespec* wake) {
  const int error = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, wake, nullptr);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace

constexpr Syscalls kSystemCalls{&SystemOpen, &::close,         &::read,           &::write,
                                &::poll,     &SystemIoctl,     &::tcgetattr,      &::tcsetattr,
                                &::flock,    &::clock_gettime, &SystemSleepUntil, &::fstat};

constinit Syscalls syscalls = kSystemCalls;

int Ioctl(int fd, unsigned long request, void* argument) {
  return Retried([&] { return syscalls.ioctl(fd, request, argument); });
}

int GetTermios(int fd, termios* t) {
  return Retried([&] { return syscalls.tcgetattr(fd, t); });
}

int SetTermios(int fd, const termios& t) {
  return Retried([&] { return syscalls.tcsetattr(fd, TCSANOW, &t); });
}

bool CloseOnce(int fd) {
  return syscalls.close(fd) == 0 || errno != EBADF;
}

}  // namespace tcudv::posix
