// The system calls of the POSIX layer and of the initialisation file's reader,
// made through one table so that a test can make any of them fail with any
// errno; and the one place EINTR is retried.
#ifndef TCUDVNT_COMM_POSIX_SYSCALLS_H
#define TCUDVNT_COMM_POSIX_SYSCALLS_H

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <cerrno>
#include <cstddef>

namespace tcudv::posix {

// Each entry reports a failure as the system does: -1 and errno.
struct Syscalls {
  int (*open)(const char* path, int flags);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* data, size_t count);
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*tcgetattr)(int fd, termios* t);
  int (*tcsetattr)(int fd, int when, const termios* t);
  int (*flock)(int fd, int operation);
  int (*clock_gettime)(clockid_t clock, timespec* now);
  // clock_nanosleep to an absolute time on the monotonic clock.
  int (*sleepUntil)(const timespec* wake);
  int (*fstat)(int fd, struct stat* status);  // the initialisation file's reader's
};

// The system's own calls.
extern const Syscalls kSystemCalls;

// The calls the layer makes: kSystemCalls, unless a test has replaced an
// entry (and puts kSystemCalls back). The driver never writes it.
extern Syscalls syscalls;

// A signal caught while a call waits ends it with EINTR before it did
// anything, so the call is made again: the caller sees the call as it would
// have ended without the signal. A wait inside `call` is worked out again on
// each try, so a signal never lengthens it.
template <typename Call>
auto Retried(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// ioctl, tcgetattr and tcsetattr (TCSANOW), each made again after EINTR.
int Ioctl(int fd, unsigned long request, void* argument = nullptr);
int GetTermios(int fd, termios* t);
int SetTermios(int fd, const termios& t);

// Closes a descriptor once; false only for a descriptor that was not open.
// Linux releases the descriptor whatever else close reports (EINTR, EIO of a
// last flush), so that is a close that happened: a second close could take a
// descriptor another thread has just been given, and a reported failure would
// leave the caller a handle that the next open may be given too.
bool CloseOnce(int fd);

}  // namespace tcudv::posix

#endif
