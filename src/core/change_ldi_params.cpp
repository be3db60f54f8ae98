#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "core/open_com.h"
#include "core/port_description.h"
#include "core/reply_timeout.h"

namespace tcudv {
namespace {

constexpr int32_t kKeepTimeout = -1;  // as 0: keep the current one

}  // namespace

int32_t ChangeLdiParams(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  const auto* params = static_cast<const LdiPortParams*>(call->record);
  if (workspace == nullptr || params == nullptr) return LDI_REFUSED;

  // Read as ColdStart reads its field, signed: -2 is "0 or less", not a minute a byte.
  const auto requested = static_cast<int32_t>(params->replyTimeout);
  if (requested != 0 && requested != kKeepTimeout) {
    workspace->replyTimeout = UsableReplyTimeout(requested);
    if (workspace->replyTimeout != requested) {
      HostLog(kLogInfo, "LDIYY> ChangeLdiParams() reply time-out %d replaced by %d",
              static_cast<int>(requested), static_cast<int>(workspace->replyTimeout));
    }
  }
  char name[kPortNameSize];
  StorePortName(name, params->portName);
  // Another port: close the old one first; a refused close does not stop the move.
  if (!SamePortName(name, workspace->portName) && workspace->portHandle != 0) CloseCom(call);
  StorePortName(workspace->portName, name);
  if (params->lineParams.baudRate != 0) workspace->lineParams = params->lineParams;

  if (!OpenPort(*workspace, call->instance)) {
    HostLog(kLogInfo, "LDIYY> ChangeLdiParams() open new COM port failed");
    return LDI_FAILED;
  }
  return LDI_OK;
}

}  // namespace tcudv
