// The one routine through which every port is opened.
#ifndef TCUDVNT_OPEN_COM_H
#define TCUDVNT_OPEN_COM_H

#include <cstdint>

#include "base/workspace.h"

namespace tcudv {

// Opens the port the workspace's port description names, stores its handle,
// sets the reply time-out on it and the wire trace as the instance's
// initialisation file says. False when the open failed: the stored handle is
// then as it was, and the caller logs its own line.
bool OpenPort(Workspace& workspace, uint32_t instance);

}  // namespace tcudv

#endif
