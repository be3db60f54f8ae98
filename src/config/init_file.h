// The instance's optional initialisation file: resolutions and the inter-frame gap.
#ifndef TCUDVNT_INIT_FILE_H
#define TCUDVNT_INIT_FILE_H

#include "ldi.h"

namespace tcudv {

// Fills the resolution table with the defaults, then applies the file named
// after call->instance, if one opens. Uses workspace and instance only.
void ReadInitFile(const LdiCall* call);

// Whether the instance's file turns the wire trace on ("TRACE = 1"; the last
// such line decides). Read on every open of a port, silently: no line of its
// own in the log, no warning for a file that is not there.
bool TraceSwitchOf(uint32_t instance);

}  // namespace tcudv

#endif
