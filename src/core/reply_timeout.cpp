/*
 * Clamps a requested reply time-out into 1 to 6000: 0 or less gives kDefaultReplyTimeout, 7000
 * gives 6000, and 250 stays 250.
 */
#include "core/reply_timeout.h"

#include "base/workspace.h"

namespace tcudv {

int32_t UsableReplyTimeout(int64_t requested) {
  if (requested <= 0) return kDefaultReplyTimeout;
  if (requested > kMaxReplyTimeout) return kMaxReplyTimeout;
  return static_cast<int32_t>(requested);
}

}  // namespace tcudv
