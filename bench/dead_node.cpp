/*
 * Times failing reads on the shared bench line at gaps 100 and 0 ms. For each read it sets the
 * gap, takes the median wall time of repeated single reads, and prints that median beside the
 * waits the line must make. The waits are each frame's gap and hold plus one reply time-out per
 * unanswered frame. After all reads it sets the gap back to 0.
 */
#include "dead_node.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_line.h"
#include "ldi.h"
#include "line_waits.h"

namespace tcudv::bench {
namespace {

constexpr double kReplyTimeoutMs = 40;  // the benchmarks' line runs at the default
constexpr double kHoldMs = 16;          // a drain poll of 1 ms and 15 ms with RTS up
constexpr int kFrames = 4;              // the gate's frame and the node test's three

struct FailingRead {
  const char* what;
  uint32_t node, param;
  int32_t result;
  int unanswered;  // frames that get no answer, each a reply time-out
};

// Each read expects its own result. The silent node leaves all four frames unanswered. 01PWR
// leaves three unanswered, because the simulator was started with PWR unanswered on controller 1.
constexpr FailingRead kReads[] = {
    {"silent node 05SET", 5, 2, LDI_FAILED, 4},
    {"unanswered 01PWR", 1, 3, LDI_REFUSED, 3},
};

// All reads use one LdiGateIo. Once any read gives another result than its entry expects, ok stays
// false for the rest of the run.
double MedianWallMs(BenchLine& line, const FailingRead& read, int reads, bool& ok) {
  float value = 0;
  LdiGateIo io{};
  io.label = read.what;
  io.node = read.node;
  io.type = LDI_TYPE_FLOAT;
  io.param = read.param;
  io.bit = -1;
  io.value = &value;
  std::vector<double> walls;
  for (int i = 0; i < reads; ++i) {
    const int64_t start = NowNs();
    ok = ok && line.Call(LDI_OP_SINGLE_READ, &io) == read.result;
    walls.push_back(static_cast<double>(NowNs() - start) / 1e6);
  }
  std::sort(walls.begin(), walls.end());
  // With an odd count this is the middle value, for example index 4 of nine. With an even count it
  // is the upper of the two middle values.
  return walls[walls.size() / 2];
}

}  // namespace

bool PrintDeadNodeReads(int reads, std::string& error) {
  BenchLine* line = BenchLine::Get(error);
  if (line == nullptr) return false;
  std::printf(
      "\nReads that fail, median wall time beside their waits (%d frames, each with the gap "
      "and %.0f ms, and a %.0f ms time-out per unanswered frame):\n",
      kFrames, kHoldMs, kReplyTimeoutMs);
  bool ok = true;
  for (const uint16_t gap : {uint16_t{100}, uint16_t{0}}) {
    line->SetGap(gap);
    for (const FailingRead& read : kReads) {
      const double wall = MedianWallMs(*line, read, reads, ok);
      // For example, the silent node at gap 100 gives 4 × (100 + 16) + 4 × 40 = 624 ms, and 01PWR
      // at gap 0 gives 4 × 16 + 3 × 40 = 184 ms.
      const double waits = kFrames * (gap + kHoldMs) + read.unanswered * kReplyTimeoutMs;
      std::printf("  %-18s gap %3u ms: %7.1f ms / %5.0f ms = %.3f\n", read.what, gap, wall, waits,
                  wall / waits);
    }
  }
  // This restores the gap that Start checked, so later users find the line as it was set up.
  line->SetGap(0);
  if (!ok) error = "a failing read gave another result than its rules";
  return ok;
}

}  // namespace tcudv::bench
