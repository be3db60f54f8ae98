#include "line_costs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_line.h"
#include "ldi.h"
#include "line_waits.h"

namespace tcudv::bench {
namespace {

constexpr double kReplyTimeoutMs = 40;  // the benchmarks' line runs at the default
constexpr double kHoldMs = 16;          // a drain poll of 1 ms and 15 ms with RTS up

struct Read {
  const char* what;
  uint32_t node, param;
  int32_t result;
  // A letter a frame: 'a' answered at once, 'u' never answered.
  const char* frames;
};

constexpr Read kReads[] = {
    {"good read 01SET", 1, 2, LDI_OK, "a"},
    {"silent node 05SET", 5, 2, LDI_FAILED, "uuuu"},
    {"unanswered 01PWR", 1, 3, LDI_REFUSED, "uauu"},
};

// The waits the rules make a read repeated again and again: before each frame
// the gap, or the window of a frame answered before it (an answer in time must
// be in), and the late window of a read's first frame after a read that left
// answers owed, which ends one time-out after the last one's window did; then
// the hold, and a time-out for each frame without an answer.
double RuleWaitsMs(const Read& read, uint16_t gap) {
  const size_t frames = std::strlen(read.frames);
  char previous = read.frames[frames - 1];
  double total = 0;
  for (size_t i = 0; i < frames; ++i) {
    double wait = gap;
    const bool givesUp = i == 0 && std::strchr(read.frames, 'u') != nullptr;
    if (previous == 'a' || givesUp) wait = std::max(wait, kReplyTimeoutMs);
    total += wait + kHoldMs + (read.frames[i] == 'u' ? kReplyTimeoutMs : 0);
    previous = read.frames[i];
  }
  return total;
}

double MedianWallMs(BenchLine& line, const Read& read, int reads, bool& ok) {
  float value = 0;
  LdiGateIo io{};
  io.label = read.what;
  io.node = read.node;
  io.type = LDI_TYPE_FLOAT;
  io.param = read.param;
  io.bit = -1;
  io.value = &value;
  ok = ok && line.Call(LDI_OP_SINGLE_READ, &io) == read.result;  // the line as the reads find it
  std::vector<double> walls;
  for (int i = 0; i < reads; ++i) {
    const int64_t start = NowNs();
    ok = ok && line.Call(LDI_OP_SINGLE_READ, &io) == read.result;
    walls.push_back(static_cast<double>(NowNs() - start) / 1e6);
  }
  std::sort(walls.begin(), walls.end());
  return walls[walls.size() / 2];
}

}  // namespace

bool PrintLineCosts(int reads, std::string& error) {
  BenchLine* line = BenchLine::Get(error);
  if (line == nullptr) return false;
  std::printf(
      "\nReads again and again, median wall time beside the waits the line's rules make them "
      "wait (the gap or a window, %.0f ms a frame, %.0f ms a frame without an answer):\n",
      kHoldMs, kReplyTimeoutMs);
  bool ok = true;
  for (const uint16_t gap : {uint16_t{100}, uint16_t{60}, uint16_t{0}}) {
    line->SetGap(gap);
    for (const Read& read : kReads) {
      const double wall = MedianWallMs(*line, read, reads, ok);
      const double waits = RuleWaitsMs(read, gap);
      std::printf("  %-18s gap %3u ms: %7.1f ms / %5.0f ms = %.3f\n", read.what, gap, wall, waits,
                  wall / waits);
    }
  }
  line->SetGap(0);
  if (!ok) error = "a read gave another result than its rules";
  return ok;
}

}  // namespace tcudv::bench
