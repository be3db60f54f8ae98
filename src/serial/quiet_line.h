// The wait before a frame, spent listening to the line.
#ifndef TCUDVNT_QUIET_LINE_H
#define TCUDVNT_QUIET_LINE_H

#include <cstdint>

#include "platform/comm.h"
#include "serial/line_ledger.h"
#include "serial/line_rules.h"

namespace tcudv {

// AwaitQuietLine's results; the frame may go after the first two only.
inline constexpr int32_t QUIET_OK = 0;              // the line was quiet as the rules ask
inline constexpr int32_t QUIET_LATE_DISCARDED = 1;  // so too, after late lines were discarded
inline constexpr int32_t QUIET_BOUND_REACHED = 2;   // the wait's bound came before a quiet line
inline constexpr int32_t QUIET_READ_FAILED = 3;     // listening failed: the line is not known quiet

// Listens until the line's rules let the frame of `ask` go (PlanFrame), reading
// and discarding whatever arrives and telling the rules of it; the input is
// empty when it returns QUIET_OK or QUIET_LATE_DISCARDED. Bytes heard hold the
// frame back, but never past the rules' settled wait plus QuietBoundMs. `kept`
// are the port's time-outs, put back before it returns. The result says what
// the wait found; it logged the same.
int32_t AwaitQuietLine(CommHandle handle, const CommTimeouts& kept, FrameAsk ask,
                       LineLedger& ledger);

}  // namespace tcudv

#endif
