/*
 * Closes the workspace's port once its owed answers have been awaited; a workspace with no port
 * succeeds at once. The handle is cleared only after a successful close, so after a failure the
 * workspace still names the port and a later close can try again.
 */
#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "serial/failure_cause.h"
#include "serial/line.h"
#include "serial/sio.h"

namespace tcudv {

int32_t CloseCom(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  if (workspace == nullptr) return LDI_REFUSED;
  if (workspace->portHandle == 0) return LDI_OK;
  AwaitOwedAnswers(workspace->portHandle);
  if (SioClose(workspace->portHandle) == SIO_OK) {
    workspace->portHandle = 0;
    return LDI_OK;
  }
  HostLog(kLogInfo, "LDIYY> CloseCom() exited 2");
  LogFailureCause("CloseCom", kInvalidHandle);
  return LDI_FAILED;
}

}  // namespace tcudv
