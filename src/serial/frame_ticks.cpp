/*
 * Keeps frame times in a ring of kTicksKept slots with the oldest at first, while count also
 * counts frames whose times no longer fit.
 */
#include "serial/frame_ticks.h"

#include <algorithm>

namespace tcudv {

uint8_t TicksKept(const FrameTicks& ticks) {
  return std::min(ticks.count, kTicksKept);
}

uint32_t OldestTick(const FrameTicks& ticks) {
  return ticks.tick[ticks.first];
}

uint32_t NewestTick(const FrameTicks& ticks) {
  return ticks.tick[(ticks.first + TicksKept(ticks) - 1) % kTicksKept];
}

void PushTick(FrameTicks& ticks, uint32_t tick) {
  const uint8_t kept = TicksKept(ticks);
  if (kept < kTicksKept) {
    ticks.tick[(ticks.first + kept) % kTicksKept] = tick;
  } else {
    ticks.tick[ticks.first] = tick;
    ticks.first = (ticks.first + 1) % kTicksKept;
  }
  if (ticks.count < UINT8_MAX) ++ticks.count;
}

uint32_t PopOldestTick(FrameTicks& ticks) {
  const uint32_t tick = OldestTick(ticks);
  // While count is above what the ring holds, first stays put so the oldest kept slot stands for
  // the lost older frames.
  if (ticks.count <= kTicksKept) ticks.first = (ticks.first + 1) % kTicksKept;
  --ticks.count;
  if (ticks.count == 0) ticks.first = 0;
  return tick;
}

}  // namespace tcudv
