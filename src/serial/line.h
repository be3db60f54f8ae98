// One frame onto the line, one reply line off it, and the line's rules between
// them (line_rules.h): the protocol says what each frame is for and what each
// line it took held; the rules decide when a frame may go and which lines are
// believed.
#ifndef TCUDVNT_LINE_H
#define TCUDVNT_LINE_H

#include <cstddef>
#include <cstdint>

#include "ldi.h"
#include "platform/comm.h"
#include "serial/line_ledger.h"

namespace tcudv {

// Send's results, each its own; the transactions turn every failure into the
// driver's result for a failed line (2).
inline constexpr int32_t SEND_OK = 0;         // every byte written and out of the port
inline constexpr int32_t SEND_FAILED = 1;     // a failed or short write, or no open port
inline constexpr int32_t SEND_STUCK = 2;      // the output queue did not empty in its bound
inline constexpr int32_t SEND_NOT_QUIET = 3;  // the line did not go quiet: the frame was not sent

// ReadReply's results, each its own: every one but REPLY_OK is a no for the caller.
inline constexpr int32_t REPLY_OK = 0;        // a complete line ended by CR LF, this frame's
inline constexpr int32_t REPLY_FAILED = 1;    // a time-out or failed read first, or no open port
inline constexpr int32_t REPLY_TOO_LONG = 2;  // no CR LF within the buffer or 42 bytes
inline constexpr int32_t REPLY_UNPROVEN = 3;  // a complete line that may answer an earlier frame

// Waits until the line's rules let the frame go (the gap passes while the line
// is listened to, and whatever arrives is discarded), then raises RTS around
// the frame. `kind` says what the frame is for. A handle that names no open
// port fails at once; a line that does not go quiet within the wait's bound
// keeps the frame back (SEND_NOT_QUIET).
int32_t Send(const char* frame, uint16_t length, CommHandle handle, uint16_t frameGap,
             FrameKind kind);

// Reads one line ended by CR LF, stored with a NUL behind the LF, its text's
// length (without CR LF) in textLength: REPLY_OK when it can only answer the
// last frame, REPLY_UNPROVEN when it may answer an earlier one; REPLY_FAILED or
// REPLY_TOO_LONG otherwise. A line that begins with the exact frame just sent
// is an adapter's echo: it is skipped and the reply behind it read.
int32_t ReadReply(char* buffer, size_t bufferSize, CommHandle handle, size_t* textLength);

// What the line ReadReply read held: a value, or none. Until this is told, the
// frame's answer stays owed, as it does for a line without a value.
void ReportReply(CommHandle handle, bool holdsValue);

// Before a port closes: listens until every answer owed has come or is given
// up, so that no later open of the line, here or in another process, takes one.
void AwaitOwedAnswers(CommHandle handle);

}  // namespace tcudv

#endif
