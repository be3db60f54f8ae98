// Time on POSIX: the monotonic clock, poll's wait, CommSleep and CommTickCount.
#include "platform/comm_posix_clock.h"

#include <time.h>

#include "platform/comm.h"
#include "platform/comm_posix_syscalls.h"

namespace tcudv {
namespace posix {

int64_t NowNs() {
  timespec now{};
  Retried([&] { return syscalls.clock_gettime(CLOCK_MONOTONIC, &now); });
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

using namespace posix;

void CommSleep(uint32_t milliseconds) {
  const int64_t wakeNs = NowNs() + int64_t{milliseconds} * 1000000;
  const timespec wake{static_cast<time_t>(wakeNs / 1000000000),
                      static_cast<long>(wakeNs % 1000000000)};
  // The wake-up time is absolute: a sleep made again ends when the first would have.
  Retried([&] { return syscalls.sleepUntil(&wake); });
}

uint32_t CommTickCount() {
  return static_cast<uint32_t>(NowNs() / 1000000);
}

}  // namespace tcudv
