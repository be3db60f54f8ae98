#include "driver/timeout_advice.h"

#include <algorithm>
#include <charconv>

#include "cli/options.h"

namespace tcudv::host {
namespace {

// A reply is in time for the driver up to its 15 ms hold past the time-out;
// the advice keeps at least that much above the figure, for a controller's jitter.
inline constexpr uint32_t kHoldMs = 15;

constexpr std::string_view kFigureHead = "() replies come ";
constexpr std::string_view kFigureTail = " ms after their frame";

uint64_t RoundedUpToTens(uint64_t ms) {
  return (ms + 9) / 10 * 10;
}

// The figure as a person reads it: to the nearest 10 ms.
uint32_t About(uint32_t ms) {
  return ms < 10 ? ms : (ms + 5) / 10 * 10;
}

}  // namespace

bool TellsOfLateReplies(std::string_view line) {
  return line.find("AwaitQuietLine() late bytes discarded") != line.npos ||
         LatenessFigure(line).has_value();
}

std::optional<uint32_t> LatenessFigure(std::string_view line) {
  const size_t head = line.find(kFigureHead);
  if (head == line.npos) return std::nullopt;
  const std::string_view rest = line.substr(head + kFigureHead.size());
  uint32_t figure = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), figure);
  if (error != std::errc() || rest.substr(static_cast<size_t>(end - rest.data())) != kFigureTail) {
    return std::nullopt;
  }
  return figure;
}

void LateReplies::Take(std::string_view line) {
  if (!TellsOfLateReplies(line)) return;
  heard = true;
  figureMs = std::max(figureMs, LatenessFigure(line).value_or(0));
}

uint32_t AdvisedTimeoutMs(uint32_t figureMs, uint32_t timeoutMs) {
  if (timeoutMs >= kMaxTimeoutMs) return 0;
  const uint64_t base = std::max(figureMs, timeoutMs);
  const uint64_t quarter = (base + 3) / 4;
  const uint64_t advised = RoundedUpToTens(base + std::max<uint64_t>(quarter, kHoldMs));
  return static_cast<uint32_t>(std::min<uint64_t>(advised, kMaxTimeoutMs));
}

std::string TimeoutAdvice(const LateReplies& late, uint32_t timeoutMs) {
  if (!late.heard) return {};
  const std::string inForce = std::to_string(timeoutMs) + " ms";
  if (late.figureMs == 0) {
    // Bytes whose frame the driver could not time: no figure to size a time-out from.
    return "bytes came after the " + inForce +
           " reply time-out and were discarded: a stray line, or a controller slower than the "
           "time-out";
  }
  const std::string figure =
      "replies come about " + std::to_string(About(late.figureMs)) + " ms after their frame";
  const uint32_t advised = AdvisedTimeoutMs(late.figureMs, timeoutMs);
  if (advised == 0) return figure + ", and the " + inForce + " time-out is the longest there is";
  return figure + ": try --timeout " + std::to_string(advised);
}

}  // namespace tcudv::host
