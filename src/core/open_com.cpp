#include "core/open_com.h"

#include <cstring>

#include "base/host_log.h"
#include "config/init_file.h"
#include "core/reply_timeout.h"
#include "platform/comm.h"
#include "serial/failure_cause.h"
#include "serial/line_trace.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

CommHandle OpenCom(const Workspace& workspace) {
  CommHandle handle = 0;
  // A name without its NUL (a workspace never given one) opens nothing.
  const bool named = std::memchr(workspace.portName, '\0', kPortNameSize) != nullptr;
  if (named && SioOpen(workspace.portName, &workspace.lineParams, workspace.portSettings,
                       &handle) == SIO_OK) {
    HostLog(kLogInfo, "LDIYY> OpenCom() exited OK, file handle %u", static_cast<unsigned>(handle));
    return handle;
  }
  HostLog(kLogInfo, "LDIYY> OpenCom() open COM port failed");
  if (named) LogFailureCause("OpenCom", kInvalidHandle);
  return 0;
}

}  // namespace

bool OpenPort(Workspace& workspace, uint32_t instance) {
  const CommHandle handle = OpenCom(workspace);
  if (handle == 0) return false;
  workspace.portHandle = handle;
  // Only a workspace that never saw ColdStart holds an unusable one.
  SioSetReadTimeout(handle, UsableReplyTimeout(workspace.replyTimeout));
  // The workspace has no room for the switch: each open asks the file.
  SetLineTrace(handle, TraceSwitchOf(instance));
  return true;
}

}  // namespace tcudv
