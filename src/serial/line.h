// One frame onto the line, one reply line off it, and the line's rules between them.
#ifndef TCUDVNT_LINE_H
#define TCUDVNT_LINE_H

#include <cstddef>
#include <cstdint>

#include "platform/comm.h"

namespace tcudv {

// 0 when every byte was written, else 2. Before the frame the gap passes while
// the line is listened to (see quiet_line.h), then RTS is raised around the frame.
// A handle that names no open port fails at once.
int32_t Send(const char* frame, uint16_t length, CommHandle handle, uint16_t frameGap);

// 0 for a complete line ended by CR LF, stored with a NUL behind the LF, its
// text's length (without CR LF) in textLength; 1 for a time-out, a read error,
// or a line that does not fit bufferSize. A line that begins with the exact
// frame just sent is an adapter's echo: it is skipped and the reply behind it read.
int32_t ReadReply(char* buffer, size_t bufferSize, CommHandle handle, size_t* textLength);

// A reply that came but gave no value: the line must be quiet before the next
// frames exactly as after a failed reply.
void OweQuietLine(CommHandle handle);

}  // namespace tcudv

#endif
