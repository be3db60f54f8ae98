// The bytes the driver writes to its port, taken on their way out through the
// POSIX layer's table of system calls, for the thread that makes the calls.
#ifndef TCUDVNT_TESTS_FRAMES_SENT_H
#define TCUDVNT_TESTS_FRAMES_SENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace tcudv::test {

struct SentFrame {
  std::string bytes;  // up to its "*"; bytes after the last "*" stand as a frame of their own
  int64_t ms = 0;     // when its last byte was written, on the monotonic clock
};

// From now on every write of the driver is kept for the thread that made it.
// Once, before the threads that use it start.
void KeepFramesSent();

// The frames this thread's driver wrote since the last call.
std::vector<SentFrame> TakeFramesSent();

}  // namespace tcudv::test

#endif
