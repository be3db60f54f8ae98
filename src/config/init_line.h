// One line of the initialisation file: its grammar, its effect and its message.
#ifndef TCUDVNT_INIT_LINE_H
#define TCUDVNT_INIT_LINE_H

#include <cstdint>

#include "base/workspace.h"

namespace tcudv {

// Tries the per-parameter, RESOLUTION, IFG and TRACE forms in that order and
// applies the first that fits; any other line but an empty one is logged as illegal.
void ApplyInitLine(Workspace& workspace, const char* line, uint16_t lineNumber,
                   const char* fileName);

// "TRACE = %u" with 0 or 1: whether the port's wire trace is on. False for
// any other line. Its effect is the open's, which reads the file for it.
bool TraceLine(const char* line, bool* on);

}  // namespace tcudv

#endif
