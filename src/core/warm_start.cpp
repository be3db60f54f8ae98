/*
 * Restarts an instance without reopening anything. It only discards the bytes waiting in an open
 * port's input and leaves the handle, time-out and description as they are. Without a port it just
 * logs and succeeds.
 */
#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "serial/sio.h"

namespace tcudv {

int32_t WarmStart(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  if (workspace == nullptr) return LDI_REFUSED;
  if (workspace->portHandle != 0) SioPurgeInput(workspace->portHandle);
  HostLog(kLogInfo, "LDIYY> WarmStart()");
  return LDI_OK;
}

}  // namespace tcudv
