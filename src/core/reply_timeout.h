// The reply time-out a port is given, in units of 10 ms.
#ifndef TCUDVNT_REPLY_TIMEOUT_H
#define TCUDVNT_REPLY_TIMEOUT_H

#include <cstdint>

namespace tcudv {

inline constexpr int32_t kMaxReplyTimeout = 6000;  // 60 s

// 0 would make every read wait for ever and a negative one wraps into weeks:
// both become the driver's default (kDefaultReplyTimeout, base/workspace.h).
// Anything above the maximum becomes the maximum.
int32_t UsableReplyTimeout(int64_t requested);

}  // namespace tcudv

#endif
