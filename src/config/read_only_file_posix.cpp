#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "config/read_only_file.h"

namespace tcudv {

FileHandle OpenForReading(const char* name) {
  int fd;
  do {
    // Without O_NONBLOCK a FIFO of that name would hold the open for ever.
    fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  // Only a regular file is a file here: a directory, a FIFO or a device
  // (a link to /dev/zero never ends) counts as missing.
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

size_t ReadBytes(FileHandle file, char* buffer, size_t size) {
  ssize_t got;
  do {
    got = read(static_cast<int>(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void CloseFile(FileHandle file) {
  close(static_cast<int>(file));
}

}  // namespace tcudv
