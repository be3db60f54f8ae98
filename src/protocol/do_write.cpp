/*
 * Runs one write transaction: the port and the parameter are checked, the frame is built into the
 * workspace's request buffer, and it is sent up to kAttempts times. No reply is read: the first
 * send reported SEND_OK returns LDI_OK, and LDI_FAILED comes only after every attempt failed.
 */
#include "protocol/do_write.h"

#include <cstring>

#include "base/host_log.h"
#include "base/parameter_table.h"
#include "base/workspace.h"
#include "protocol/attempts.h"
#include "protocol/build_write_req.h"
#include "protocol/gate_record.h"
#include "serial/line.h"

namespace tcudv {
int32_t DoWrite(LdiCall* call, uint32_t operation) {
  LdiGateIo* const io = GateIoOnOpenPort(call);
  if (io == nullptr) return LDI_REFUSED;
  Workspace& ws = *WorkspaceOf(call);
  if (!IsWritable(io->param)) {
    HostLog(kLogInfo, "LDIYY> Gate %u cannot be written.", static_cast<unsigned>(io->param));
    return LDI_REFUSED;
  }
  const int32_t built =
      BuildWriteReq(*io, ws.requestBuffer, sizeof ws.requestBuffer, operation, call);
  if (built != LDI_OK) return built;

  // The length runs to the frame's terminating zero, bounded by the buffer's size if no zero
  // stands there.
  const auto length = static_cast<uint16_t>(strnlen(ws.requestBuffer, sizeof ws.requestBuffer));
  // Send empties the input right before the frame goes out.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (Send(ws.requestBuffer, length, ws.portHandle, ws.frameGap, FrameKind::kWrite) == SEND_OK) {
      return LDI_OK;
    }
    HostLog(kLogInfo, "LDIYY> DoWrite() Send request error retry %d", attempt);
  }
  return LDI_FAILED;
}

}  // namespace tcudv
