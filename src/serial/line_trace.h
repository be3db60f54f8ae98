// The wire trace: every frame sent and every byte received, as level-8 lines
// of the log, for a port whose trace switch is on. Off, it costs a flag test.
#ifndef TCUDVNT_LINE_TRACE_H
#define TCUDVNT_LINE_TRACE_H

#include <cstdint>

#include "platform/comm.h"

namespace tcudv {

// Turns the port's trace on or off; a port opens with it off.
void SetLineTrace(CommHandle handle, bool on);

// What a trace line tells of its bytes.
enum class TraceWhat : uint8_t {
  kSent,                // a frame's bytes, once they are out
  kRead,                // a line ReadReply took, ended by CR LF
  kIncomplete,          // the bytes of a read that failed, timed out or ran too long
  kEcho,                // an adapter's echo of the frame, skipped
  kDiscarded,           // bytes heard while listening before a frame, thrown away
  kDiscardedAfterOpen,  // the same before the first frame since the port opened
};

// One trace line: the bytes escaped (printable ASCII as it is; \r, \n, \\,
// \" and \xNN for the rest) and, but for kSent, the ms after the frame.
void TraceBytes(TraceWhat what, const void* bytes, uint32_t count, uint32_t ms);

// A read that brought no byte within ms.
void TraceNothingRead(uint32_t ms);

}  // namespace tcudv

#endif
