/*
 * Collects the ms of read events from a trace and sorts them into min, median and max figures.
 */
#include "commands/reply_timing.h"

#include <algorithm>

namespace tcudv::host {

std::vector<uint32_t> ReplyTimes(const std::vector<TraceEvent>& events) {
  std::vector<uint32_t> times;
  for (const TraceEvent& event : events) {
    if (event.kind == TraceEvent::Kind::kRead) times.push_back(event.ms);
  }
  return times;
}

std::optional<ReplyFigures> FiguresOf(std::vector<uint32_t> times) {
  if (times.empty()) return std::nullopt;
  std::sort(times.begin(), times.end());
  // Of 3, 5, 7, 9 the index is 1: median 5.
  return ReplyFigures{times.front(), times[(times.size() - 1) / 2], times.back(), times.size()};
}

}  // namespace tcudv::host
