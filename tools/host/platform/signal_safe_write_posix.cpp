/*
 * Loops over write() to descriptor 1, since one call may take only part of the text; an error or a
 * zero-byte write ends it early.
 */
#include <unistd.h>

#include <cstring>

#include "platform/signal_safe_write.h"

namespace tcudv::host {

void WriteToStdoutNow(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace tcudv::host
