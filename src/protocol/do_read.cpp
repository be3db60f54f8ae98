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

uint8_t ReadGate(LdiCall* call, uint32_t operation, bool nodeTest);

// Reads parameter 0 of the gate's node to tell a dead node from a parameter it
// does not answer. The gate's value cell and param come out as they went in.
uint8_t NodeTest(LdiCall* call, LdiGateIo& io, uint32_t operation) {
  uint8_t kept[kValueCellSize];
  std::memcpy(kept, io.value, sizeof kept);
  const uint32_t param = io.param;
  io.param = kParamTmp;
  const uint8_t result = ReadGate(call, operation, true);
  io.param = param;
  std::memcpy(io.value, kept, sizeof kept);
  return result;
}

FrameKind KindOf(bool nodeTest, int attempt) {
  if (nodeTest) return FrameKind::kNodeTest;
  return attempt == 1 ? FrameKind::kReadFirst : FrameKind::kReadAgain;
}

// The gate's read frame, built where it is sent.
bool SendReadFrame(Workspace& ws, const LdiGateIo& io, FrameKind kind) {
  const uint8_t length = BuildReadFrame(io, ws.requestBuffer, sizeof ws.requestBuffer);
  return Send(ws.requestBuffer, length, ws.portHandle, ws.frameGap, kind) == SEND_OK;
}

bool ValidFirstCharacter(const char* reply) {
  return reply[0] == ' ' || reply[0] == '-';
}

// Whether the line holds a value for the gate, found without storing it; the
// line's rules are told so before anything else is done with it.
bool ReportLine(const Workspace& ws, const LdiGateIo& io, size_t length) {
  uint8_t scratch[kValueCellSize] = {};
  LdiGateIo probe = io;
  probe.value = scratch;
  const bool holdsValue = ValidFirstCharacter(ws.replyBuffer) &&
                          ConvertReply(probe, ws.replyBuffer, length, LDI_OP_SINGLE_READ) == LDI_OK;
  ReportReply(ws.portHandle, holdsValue);
  return holdsValue;
}

uint8_t ReadGate(LdiCall* call, uint32_t operation, bool nodeTest) {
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
  const int gate = static_cast<int>(io->param);

  uint8_t result = LDI_OK;
  size_t replyLength = 0;
  for (int left = kAttempts; left > 0;) {
    --left;
    const int attempt = kAttempts - left;
    result = LDI_OK;
    if (!SendReadFrame(ws, *io, KindOf(nodeTest, attempt))) {
      result = LDI_FAILED;
      HostLog(kLogInfo, "LDIYY> DoRead() Send request error retry %d for gate %d", attempt, gate);
      continue;
    }
    const int32_t reply =
        ReadReply(ws.replyBuffer, sizeof ws.replyBuffer, ws.portHandle, &replyLength);
    if (reply == REPLY_OK || reply == REPLY_UNPROVEN) {
      const bool holdsValue = ReportLine(ws, *io, replyLength);
      // Any line at all says the node lives; whose value it holds does not matter.
      if (nodeTest && reply == REPLY_UNPROVEN) return holdsValue ? LDI_OK : LDI_REFUSED;
      if (reply == REPLY_OK) {
        if (ValidFirstCharacter(ws.replyBuffer)) break;
        result = LDI_FAILED;
        HostLog(kLogInfo, "LDIYY> DoRead() Read reply invalid retry %d", attempt);
        continue;
      }
      HostLog(kLogInfo, "LDIYY> DoRead() Reply may answer an earlier frame, retry %d for gate %d",
              attempt, gate);
    }
    if (io->param == kParamTmp) {
      result = LDI_FAILED;
      if (reply != REPLY_UNPROVEN) {
        HostLog(kLogInfo, "LDIYY> DoRead() Read reply error retry %d for gate 0", attempt);
      }
    } else if (attempt == 1) {
      const uint8_t test = NodeTest(call, *io, operation);
      // The request buffer holds the gate's frame again, as after any attempt of it.
      BuildReadFrame(*io, ws.requestBuffer, sizeof ws.requestBuffer);
      if (test == LDI_FAILED) {
        HostLog(kLogInfo, "LDIYY> DoRead() Test request error = PLC-comm. error");
        return LDI_FAILED;
      }
      result = LDI_REFUSED;
    } else {
      result = LDI_REFUSED;
      if (reply != REPLY_UNPROVEN) {
        HostLog(kLogInfo, "LDIYY> DoRead() Read reply error retry %d for gate %d", attempt, gate);
      }
    }
  }
  if (result != LDI_OK) return result;
  return ConvertReply(*io, ws.replyBuffer, replyLength, operation);
}

}  // namespace

uint8_t DoRead(LdiCall* call, uint32_t operation) {
  return ReadGate(call, operation, false);
}

}  // namespace tcudv
