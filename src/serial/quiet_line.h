// The wait before a frame: the gap, spent listening to the line.
#ifndef TCUDVNT_QUIET_LINE_H
#define TCUDVNT_QUIET_LINE_H

#include <cstdint>

#include "platform/comm.h"
#include "serial/line_memory.h"

namespace tcudv {

// AwaitQuietLine's results; the frame may go after each of them.
inline constexpr int32_t QUIET_OK = 0;              // the line was quiet as long as asked
inline constexpr int32_t QUIET_LATE_DISCARDED = 1;  // so too, after late reply bytes were discarded
inline constexpr int32_t QUIET_BOUND_REACHED = 2;   // the wait's bound came before a quiet line
inline constexpr int32_t QUIET_READ_FAILED = 3;     // listening failed: the wait ended there

// Returns when the frame may go: the gap has passed since the call and the
// line has been quiet for the last min(gap, reply time-out). When a reply
// failed or gave no value, or the port has shown late replies, the line must
// be quiet for one whole reply time-out, and two must have passed since the
// last frame went out. Quiet counts from the end of the port's last exchange, since
// whatever arrived after it is still waiting in the input. Every byte read is
// discarded, and after it the line must be quiet for one reply time-out; after
// a read it is a late reply (after a write, an echo or the controller's answer,
// which the driver never reads). The wait never goes on past
// the longer of the gap and the quiet asked for plus two reply time-outs, or
// ten of them where ten are less than 1 s; the frame then goes all the same.
// `kept` are the port's time-outs, put back before it returns. The result
// (QUIET_...) says what the wait found; it logged the same.
int32_t AwaitQuietLine(CommHandle handle, const CommTimeouts& kept, uint32_t gapMs,
                       LineMemory& memory);

}  // namespace tcudv

#endif
