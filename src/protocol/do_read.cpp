#include "protocol/do_read.h"

#include <cstring>

#include "base/host_log.h"
#include "base/parameter_table.h"
#include "base/workspace.h"
#include "protocol/attempts.h"
#include "protocol/gate_record.h"
#include "protocol/read_frame.h"
#include "protocol/reply_conversion.h"
#include "protocol/value_cell.h"
#include "serial/line.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

// Reads parameter 0 of the gate's node to tell a dead node from a parameter it
// does not answer. The gate's value cell and param come out as they went in.
uint8_t GateZeroTest(LdiCall* call, LdiGateIo& io, uint32_t operation) {
  uint8_t kept[kValueCellSize];
  std::memcpy(kept, io.value, sizeof kept);
  const uint32_t param = io.param;
  io.param = kParamTmp;
  const uint8_t result = DoRead(call, operation);
  io.param = param;
  std::memcpy(io.value, kept, sizeof kept);
  return result;
}

}  // namespace

uint8_t DoRead(LdiCall* call, uint32_t operation) {
  LdiGateIo* const io = GateIoOnOpenPort(call);
  if (io == nullptr) return LDI_REFUSED;
  Workspace& ws = *WorkspaceOf(call);

  // Send empties the input right before every frame; a read that sends none
  // still leaves the input empty, as every read does.
  if (!kParameters[io->param].flags.Has(PF_READ)) {
    SioPurgeInput(ws.portHandle);
    HostLog(kLogInfo, "LDIYY> Gate %u cannot be read.", static_cast<unsigned>(io->param));
    return LDI_REFUSED;
  }
  // A reply converts only into a float or a word; any other type would be sent
  // for and then dropped, so it is refused before the line is used.
  if (io->type != LDI_TYPE_FLOAT && io->type != LDI_TYPE_WORD) return LDI_REFUSED;
  uint8_t length = BuildReadFrame(*io, ws.requestBuffer, sizeof ws.requestBuffer);
  const int gate = static_cast<int>(io->param);

  uint8_t result = LDI_OK;
  size_t replyLength = 0;
  for (int left = kAttempts; left > 0;) {
    --left;
    const int attempt = kAttempts - left;
    result = LDI_OK;
    if (Send(ws.requestBuffer, length, ws.portHandle, ws.frameGap) != SEND_OK) {
      result = LDI_FAILED;
      HostLog(kLogInfo, "LDIYY> DoRead() Send request error retry %d for gate %d", attempt, gate);
      continue;
    }
    // A failed reply makes the line be quiet before the next frame (see Send).
    if (ReadReply(ws.replyBuffer, sizeof ws.replyBuffer, ws.portHandle, &replyLength) != REPLY_OK) {
      if (io->param == kParamTmp) {
        result = LDI_FAILED;
        HostLog(kLogInfo, "LDIYY> DoRead() Read reply error retry %d for gate 0", attempt);
      } else if (attempt == 1) {
        const uint8_t test = GateZeroTest(call, *io, operation);
        length = BuildReadFrame(*io, ws.requestBuffer, sizeof ws.requestBuffer);
        if (test == LDI_FAILED) {
          HostLog(kLogInfo, "LDIYY> DoRead() Test request error = PLC-comm. error");
          return LDI_FAILED;
        }
        result = LDI_REFUSED;
      } else {
        result = LDI_REFUSED;
        HostLog(kLogInfo, "LDIYY> DoRead() Read reply error retry %d for gate %d", attempt, gate);
      }
      continue;
    }
    if (ws.replyBuffer[0] != ' ' && ws.replyBuffer[0] != '-') {
      result = LDI_FAILED;
      HostLog(kLogInfo, "LDIYY> DoRead() Read reply invalid retry %d", attempt);
      OweQuietLine(ws.portHandle);
      continue;
    }
    break;
  }
  if (result != LDI_OK) return result;
  result = ConvertReply(*io, ws.replyBuffer, replyLength, operation);
  // A reply that gave no value proves nothing about what follows it either.
  if (result != LDI_OK) OweQuietLine(ws.portHandle);
  return result;
}

}  // namespace tcudv
