// What the serial library remembers of a port between calls, kept in the
// comm layer's notes of the port (never in the workspace, whose layout is fixed).
#ifndef TCUDVNT_LINE_MEMORY_H
#define TCUDVNT_LINE_MEMORY_H

#include <cstdint>

#include "base/limits.h"
#include "platform/comm.h"

namespace tcudv {

// After a reply that failed or gave no value, this many frames wait for a
// quiet line: the first so that the late reply is discarded, the second in
// case the retry took the late reply and its own is still on its way.
inline constexpr uint8_t kQuietFramesOwed = 2;
// Replies in time in a row that end the quiet line before every frame. A
// controller late once in a poll round of up to 16 gates keeps the port asking.
inline constexpr uint8_t kRepliesInTime = 16;

struct LineMemory {
  uint32_t frameTick;             // when the port's last frame was out and RTS down
  uint32_t endTick;               // when the port's last exchange ended: its frame, or its reply
  bool exchanged;                 // endTick holds a time
  uint8_t quietOwed;              // frames still to wait for a quiet line
  bool lateReplies;               // late bytes seen: every frame waits for a quiet line
  bool replyRead;                 // a reply to the last frame was read or waited for: it was a read
  bool replied;                   // the last frame's reply came in time
  uint8_t inTime;                 // replies in time in a row while lateReplies
  uint8_t sentLength;             // bytes of sent
  char sent[kRequestBufferSize];  // the last frame, to know its echo
};
static_assert(sizeof(LineMemory) <= kPortNotesSize, "the line's memory fits a port's notes");

// False for a handle that names no open port.
bool LoadLineMemory(CommHandle handle, LineMemory* memory);
void StoreLineMemory(CommHandle handle, const LineMemory& memory);

}  // namespace tcudv

#endif
