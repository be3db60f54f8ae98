/*
 * Wraps the POSIX layer's write so each byte the driver writes is also kept, per thread, in frames
 * split after every "*", each stamped with the monotonic time of its last write. KeepFramesSent
 * installs the wrapper; TakeFramesSent hands over this thread's frames and empties them.
 */
#include "frames_sent.h"

#include <chrono>

#include "platform/comm_posix_syscalls.h"

namespace tcudv::test {
namespace {

thread_local std::vector<SentFrame> frames;
thread_local bool frameOpen = false;  // the last frame has no "*" yet

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ssize_t KeptWrite(int fd, const void* data, size_t count) {
  const ssize_t result = posix::kSystemCalls.write(fd, data, count);
  const int64_t now = NowMs();
  const char* bytes = static_cast<const char*>(data);
  for (ssize_t i = 0; i < result; ++i) {
    if (!frameOpen) frames.emplace_back();
    frames.back().bytes += bytes[i];
    frames.back().ms = now;
    // A "*" closes the frame, so the next byte starts a new one; bytes after the last "*" stay in
    // an open frame.
    frameOpen = bytes[i] != '*';
  }
  return result;
}

}  // namespace

void KeepFramesSent() {
  posix::syscalls.write = KeptWrite;
}

std::vector<SentFrame> TakeFramesSent() {
  std::vector<SentFrame> taken;
  taken.swap(frames);
  frameOpen = false;
  return taken;
}

}  // namespace tcudv::test
