// Time on POSIX: the monotonic clock, poll's wait, CommSleep and CommTickCount.
#include "platform/comm_posix_clock.h"

#include <time.h>

#include <cerrno>

#include "platform/comm.h"

namespace tcudv {
namespace posix {

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

int PollWait(int64_t deadlineNs) {
  if (deadlineNs == kNoDeadline) return -1;
  const int64_t left = deadlineNs - NowNs();
  if (left <= 0) return 0;
  const int64_t ms = (left + 999999) / 1000000;
  return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

}  // namespace posix

void CommSleep(uint32_t milliseconds) {
  timespec wake{};
  clock_gettime(CLOCK_MONOTONIC, &wake);
  wake.tv_sec += milliseconds / 1000;
  wake.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (wake.tv_nsec >= 1000000000L) {
    wake.tv_sec += 1;
    wake.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

uint32_t CommTickCount() {
  return static_cast<uint32_t>(posix::NowNs() / 1000000);
}

}  // namespace tcudv
