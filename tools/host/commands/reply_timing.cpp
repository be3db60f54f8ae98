#include "commands/reply_timing.h"

#include <algorithm>

#include "cli/options.h"

namespace tcudv::host {
namespace {

// A controller's jitter and a busy machine's, at the least.
inline constexpr uint32_t kMarginMs = 15;

}  // namespace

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
  return ReplyFigures{times.front(), times[(times.size() - 1) / 2], times.back(), times.size()};
}

uint32_t TimeoutFor(uint32_t slowestMs) {
  const uint64_t margin = std::max<uint64_t>((uint64_t{slowestMs} + 3) / 4, kMarginMs);
  const uint64_t advised = (slowestMs + margin + 9) / 10 * 10;
  return static_cast<uint32_t>(std::clamp<uint64_t>(advised, kMinTimeoutMs, kMaxTimeoutMs));
}

}  // namespace tcudv::host
