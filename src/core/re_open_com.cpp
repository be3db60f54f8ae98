#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "core/open_com.h"

namespace tcudv {

int32_t ReOpenCom(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  if (workspace == nullptr) return LDI_REFUSED;
  // A port that is still open is not closed first.
  if (!OpenPort(*workspace, call->instance)) {
    HostLog(kLogAlarm, "LDIYY> ReOpenCom() exited 2");
    return LDI_FAILED;
  }
  HostLog(kLogInfo, "LDIYY> ReOpenCom() exited 0");
  return LDI_OK;
}

}  // namespace tcudv
