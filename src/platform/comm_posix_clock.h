// The monotonic clock the POSIX layer's deadlines are measured on.
#ifndef TCUDVNT_COMM_POSIX_CLOCK_H
#define TCUDVNT_COMM_POSIX_CLOCK_H

#include <cstdint>

namespace tcudv::posix {

inline constexpr int64_t kNoDeadline = INT64_MAX;

int64_t NowNs();

// Milliseconds until the deadline for poll, rounded up; -1 to wait without end.
int PollWait(int64_t deadlineNs);

}  // namespace tcudv::posix

#endif
