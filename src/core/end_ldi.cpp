/*
 * Ends the driver: sets the module-wide ended flag before closing the port, so from then on
 * LdiMain answers every call of every instance with LDI_OK. It returns the result of the close.
 */
#include "base/host_log.h"
#include "base/workspace.h"
#include "core/ended_flag.h"
#include "core/lifecycle.h"

namespace tcudv {

int32_t EndLdi(LdiCall* call) {
  if (WorkspaceOf(call) == nullptr) return LDI_REFUSED;
  SetEndedFlag(1);
  const int32_t result = CloseCom(call);
  HostLog(kLogInfo, "LDIYY> EndLdi() exited, %d", result);
  return result;
}

}  // namespace tcudv
