/*
 * Resets, stores and compares the workspace's port description, always within the 12 bytes of a
 * name.
 */
#include "core/port_description.h"

#include <cstring>

namespace tcudv {
void SetDefinedPortDescription(Workspace& workspace) {
  std::memset(workspace.portName, 0, sizeof workspace.portName);
  workspace.lineParams = kDefaultLineParams;
  workspace.portSettings = kColdStartPortSettings;
}

void StorePortName(char (&stored)[kPortNameSize], const char (&given)[kPortNameSize]) {
  // Only memchr looks for the NUL, so nothing past the 12 bytes is read; an unterminated name
  // becomes empty, and the open that follows fails.
  if (std::memchr(given, '\0', kPortNameSize) == nullptr) {
    std::memset(stored, 0, kPortNameSize);
    return;
  }
  std::memcpy(stored, given, kPortNameSize);
}

bool SamePortName(const char (&a)[kPortNameSize], const char (&b)[kPortNameSize]) {
  // strncmp stops at the first NUL or after 12 bytes, so bytes after the NUL do not count.
  return std::strncmp(a, b, kPortNameSize) == 0;
}

}  // namespace tcudv
