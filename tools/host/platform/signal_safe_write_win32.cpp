/*
 * Loops over _write to descriptor 1, since one call may take only part of the text; an error or a
 * zero-byte write ends it early.
 */
#include <io.h>

#include <cstring>

#include "platform/signal_safe_write.h"

namespace tcudv::host {

void WriteToStdoutNow(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const int written = _write(1, text, static_cast<unsigned>(left));
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace tcudv::host
