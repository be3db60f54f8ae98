#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "core/open_com.h"
#include "core/reply_timeout.h"
#include "serial/sio.h"

namespace tcudv {

int32_t ReOpenCom(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  if (workspace == nullptr) return LDI_REFUSED;
  // A port that is still open is not closed first.
  const CommHandle handle = OpenCom(*workspace);
  if (handle == 0) {
    HostLog(kLogAlarm, "LDIYY> ReOpenCom() exited 2");
    return LDI_FAILED;
  }
  workspace->portHandle = handle;
  // Only a workspace that never saw ColdStart holds an unusable one.
  SioSetReadTimeout(handle, UsableReplyTimeout(workspace->replyTimeout));
  HostLog(kLogInfo, "LDIYY> ReOpenCom() exited 0");
  return LDI_OK;
}

}  // namespace tcudv
