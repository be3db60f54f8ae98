// What timing makes of the reply times it measured: the figures per node, and
// the time-out it advises.
#ifndef TCUDV_HOST_REPLY_TIMING_H
#define TCUDV_HOST_REPLY_TIMING_H

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/wire_trace.h"

namespace tcudv::host {

// A node's TMP is read this many times, and this many again at the advised time-out.
inline constexpr uint32_t kTimedReads = 5;
inline constexpr uint32_t kCheckReads = 3;
// The time-out timing reads with unless --timeout says otherwise: long enough
// for any controller we know of, and a silent node costs three of it.
inline constexpr uint32_t kTimingTimeoutMs = 1000;

struct ReplyFigures {
  uint32_t minMs = 0;
  uint32_t medianMs = 0;  // of an even count, the lower middle one
  uint32_t maxMs = 0;
  size_t count = 0;
  bool operator==(const ReplyFigures&) const = default;
};

// The ms after their frame of the complete lines read, in the trace's order.
std::vector<uint32_t> ReplyTimes(const std::vector<TraceEvent>& events);

// None for no times.
std::optional<ReplyFigures> FiguresOf(std::vector<uint32_t> times);

}  // namespace tcudv::host

#endif
