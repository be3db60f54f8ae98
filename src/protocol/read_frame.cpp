/*
 * Builds a read frame in the caller's buffer: the shared frame start for the node, then T, the
 * parameter's value id and an asterisk.
 */
#include "protocol/read_frame.h"

#include <cstdio>
#include <cstring>

#include "base/parameter_table.h"
#include "protocol/frame_start.h"

namespace tcudv {

uint8_t BuildReadFrame(const LdiGateIo& io, char* buffer, size_t size) {
  WriteFrameStart(buffer, size, io.node);
  std::snprintf(buffer + kCommandOffset, size - kCommandOffset, "T%s*",
                kParameters[io.param].valueId);
  return static_cast<uint8_t>(std::strlen(buffer));
}

}  // namespace tcudv
