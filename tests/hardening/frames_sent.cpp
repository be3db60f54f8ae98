#include "frames_sent.h"

#include "platform/comm_posix_syscalls.h"

namespace tcudv::test {
namespace {

thread_local std::string written;

ssize_t KeptWrite(int fd, const void* data, size_t count) {
  const ssize_t result = posix::kSystemCalls.write(fd, data, count);
  if (result > 0) written.append(static_cast<const char*>(data), static_cast<size_t>(result));
  return result;
}

}  // namespace

void KeepFramesSent() {
  posix::syscalls.write = KeptWrite;
}

std::vector<std::string> TakeFramesSent() {
  std::vector<std::string> frames;
  size_t start = 0;
  while (start < written.size()) {
    const size_t end = written.find('*', start);
    const size_t next = end == std::string::npos ? written.size() : end + 1;
    frames.push_back(written.substr(start, next - start));
    start = next;
  }
  written.clear();
  return frames;
}

}  // namespace tcudv::test
