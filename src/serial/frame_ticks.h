// The times of a port's frames whose answer is owed or was given up: a small
// ring of the newest, oldest first, and the count of all.
#ifndef TCUDVNT_FRAME_TICKS_H
#define TCUDVNT_FRAME_TICKS_H

#include <cstdint>

#include "serial/line_ledger.h"

namespace tcudv {

uint8_t TicksKept(const FrameTicks& ticks);
uint32_t OldestTick(const FrameTicks& ticks);
uint32_t NewestTick(const FrameTicks& ticks);
// The newest; when the ring is full, the oldest kept goes (the count keeps counting).
void PushTick(FrameTicks& ticks, uint32_t tick);
// Frames beyond those kept were older still: the oldest kept stands in for them.
uint32_t PopOldestTick(FrameTicks& ticks);

}  // namespace tcudv

#endif
