#include <fcntl.h>
#include <sys/stat.h>

#include "config/read_only_file.h"
#include "platform/comm_posix_syscalls.h"

namespace tcudv {

using posix::Retried;
using posix::syscalls;

FileHandle OpenForReading(const char* name) {
  // Without O_NONBLOCK a FIFO of that name would hold the open for ever.
  const int fd =
      Retried([&] { return syscalls.open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
  if (fd < 0) return kNoFile;
  // Only a regular file is a file here: a directory, a FIFO or a device
  // (a link to /dev/zero never ends) counts as missing.
  struct stat status;
  if (syscalls.fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    posix::CloseOnce(fd);
    return kNoFile;
  }
  return fd;
}

size_t ReadBytes(FileHandle file, char* buffer, size_t size) {
  const ssize_t got = Retried([&] { return syscalls.read(static_cast<int>(file), buffer, size); });
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void CloseFile(FileHandle file) {
  posix::CloseOnce(static_cast<int>(file));
}

}  // namespace tcudv
