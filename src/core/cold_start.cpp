/*
 * Starts an instance: clears the ended flag, logs the build line, sets a usable reply time-out,
 * resets the port description and frame gap, reads the initialisation file, and opens the host's
 * port when asked to. The file is read after the defaults are in place, so its lines act on them.
 * The host's port name and line parameters are stored afterwards, over the defined description.
 */
#include "base/host_log.h"
#include "base/workspace.h"
#include "config/init_file.h"
#include "core/ended_flag.h"
#include "core/lifecycle.h"
#include "core/open_com.h"
#include "core/port_description.h"
#include "core/reply_timeout.h"

namespace tcudv {
namespace {

// One constant text: the build's date and time (SOURCE_DATE_EPOCH when set).
constexpr char kVersionLine[] = "LDIYY> version compiled on " __DATE__ " at time " __TIME__;

}  // namespace

int32_t ColdStart(LdiCall* call) {
  Workspace* workspace = WorkspaceOf(call);
  const auto* startup = static_cast<const LdiStartup*>(call->record);
  if (workspace == nullptr || startup == nullptr) return LDI_REFUSED;

  // The flag is module-wide, so clearing it affects every instance.
  SetEndedFlag(0);
  HostLog(kLogInfo, kVersionLine);
  // For example, 0 or -5 becomes the default and 9000 becomes 6000; the log line below shows any
  // change.
  workspace->replyTimeout = UsableReplyTimeout(startup->replyTimeout);
  if (workspace->replyTimeout != startup->replyTimeout) {
    HostLog(kLogInfo, "LDIYY> ColdStart() reply time-out %d replaced by %d",
            static_cast<int>(startup->replyTimeout), static_cast<int>(workspace->replyTimeout));
  }
  workspace->portHandle = 0;  // a port an earlier ColdStart opened is forgotten, not closed
  workspace->frameGap = kDefaultFrameGap;
  SetDefinedPortDescription(*workspace);
  ReadInitFile(call);

  // With openPort 0 the description keeps its empty name, so a later ReOpenCom opens nothing until
  // ChangeLdiParams gives a name.
  if (startup->openPort != 0) {
    StorePortName(workspace->portName, startup->portName);
    workspace->lineParams = startup->lineParams;
    workspace->portSettings = kColdStartPortSettings;
    if (!OpenPort(*workspace, call->instance)) {
      HostLog(kLogAlarm, "LDIYY> ColdStart() error opening COM port");
      return LDI_FAILED;
    }
  }
  HostLog(kLogInfo, "LDIYY> ColdStart() installation OK!");
  return LDI_OK;
}

}  // namespace tcudv
