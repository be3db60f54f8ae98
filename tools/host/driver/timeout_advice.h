// Replies that came after the reply time-out, as the driver tells of them, and
// the time-out the tool advises for them, sized from the lateness it measured.
#ifndef TCUDV_HOST_TIMEOUT_ADVICE_H
#define TCUDV_HOST_TIMEOUT_ADVICE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tcudv::host {

// What the driver's lines have told of late replies so far.
struct LateReplies {
  bool heard = false;     // a line told of bytes after a reply time-out
  uint32_t figureMs = 0;  // the largest lateness the driver measured; 0 before the first

  // Takes one of the driver's lines into account.
  void Take(std::string_view line);
};

// Whether the driver's line tells of replies after the time-out.
bool TellsOfLateReplies(std::string_view line);

// The figure of "... replies come N ms after their frame"; none for any other line.
std::optional<uint32_t> LatenessFigure(std::string_view line);

// A time-out comfortably above both the figure and the time-out in force (which
// replies that late have failed): the larger of the two, plus a quarter of it
// and at least the driver's 15 ms hold, rounded up to whole 10 ms. 0 when the
// time-out in force is the longest the driver takes.
uint32_t AdvisedTimeoutMs(uint32_t figureMs, uint32_t timeoutMs);

// "replies come about 200 ms after their frame: try --timeout 250"; empty when
// no late reply was heard.
std::string TimeoutAdvice(const LateReplies& late, uint32_t timeoutMs);

}  // namespace tcudv::host

#endif
