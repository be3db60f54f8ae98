// One frame onto the line, one reply line off it, and the line's rules between them.
#ifndef TCUDVNT_LINE_H
#define TCUDVNT_LINE_H

#include <cstddef>
#include <cstdint>

#include "ldi.h"
#include "platform/comm.h"

namespace tcudv {

// Send's results: a failed send is the driver's result for a failed line.
inline constexpr int32_t SEND_OK = 0;               // every byte written and out of the port
inline constexpr int32_t SEND_FAILED = LDI_FAILED;  // a failed or short write, or no open port
inline constexpr int32_t SEND_STUCK = LDI_FAILED;   // the output queue did not empty in its bound

// ReadReply's results, a yes or no for its caller; the port's input keeps the
// rest of a line too long.
inline constexpr int32_t REPLY_OK = 0;        // a complete line ended by CR LF
inline constexpr int32_t REPLY_FAILED = 1;    // a time-out or failed read first, or no open port
inline constexpr int32_t REPLY_TOO_LONG = 1;  // no CR LF within the buffer or 42 bytes

// SEND_OK, SEND_FAILED or SEND_STUCK. Before the frame the gap passes while
// the line is listened to (see quiet_line.h), then RTS is raised around the frame.
// A handle that names no open port fails at once.
int32_t Send(const char* frame, uint16_t length, CommHandle handle, uint16_t frameGap);

// REPLY_OK for a complete line ended by CR LF, stored with a NUL behind the LF,
// its text's length (without CR LF) in textLength; REPLY_FAILED or
// REPLY_TOO_LONG otherwise. A line that begins with the exact frame just sent
// is an adapter's echo: it is skipped and the reply behind it read.
int32_t ReadReply(char* buffer, size_t bufferSize, CommHandle handle, size_t* textLength);

// A reply that came but gave no value: the line must be quiet before the next
// frames exactly as after a failed reply.
void OweQuietLine(CommHandle handle);

}  // namespace tcudv

#endif
