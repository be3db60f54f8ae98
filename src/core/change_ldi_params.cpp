#include "base/host_log.h"
#include "base/workspace.h"
#include "core/lifecycle.h"
#include "core/open_com.h"
#include "core/port_description.h"
#include "core/reply_timeout.h"

namespace tcudv {
namespace {

constexpr uint32_t kKeepTimeout = 0xFFFFFFFFu;  // as 0: keep the current one

}  // namespace

int32_t ChangeLdiParams(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  const auto* params = static_cast<const LdiPortParams*>(call->record);
  if (workspace == nullptr || params == nullptr) return LDI_REFUSED;

  if (params->replyTimeout != 0 && params->replyTimeout != kKeepTimeout) {
    workspace->replyTimeout = UsableReplyTimeout(params->replyTimeout);
    if (static_cast<uint32_t>(workspace->replyTimeout) != params->replyTimeout) {
      HostLog(kLogInfo, "LDIYY> ChangeLdiParams() reply time-out %u replaced by %d",
              static_cast<unsigned>(params->replyTimeout),
              static_cast<int>(workspace->replyTimeout));
    }
  }
  char name[kPortNameSize];
  StorePortName(name, params->portName);
  // Another port: close the old one first; a refused close does not stop the move.
  if (!SamePortName(name, workspace->portName) && workspace->portHandle != 0) CloseCom(call);
  StorePortName(workspace->portName, name);
  if (params->lineParams.baudRate != 0) workspace->lineParams = params->lineParams;

  if (!OpenPort(*workspace)) {
    HostLog(kLogInfo, "LDIYY> ChangeLdiParams() open new COM port failed");
    return LDI_FAILED;
  }
  return LDI_OK;
}

}  // namespace tcudv
