/*
 * Gives a transaction the call's gate I/O record only when every pointer on the way is set, the
 * port handle is nonzero and the record passes the range checks.
 */
#include "protocol/gate_record.h"

#include "base/gate.h"

namespace tcudv {
namespace {

LdiGateIo* GateIoOf(const LdiCall* call) {
  if (call == nullptr || call->workspace == nullptr) return nullptr;
  auto* io = static_cast<LdiGateIo*>(call->record);
  if (io == nullptr || io->value == nullptr) return nullptr;
  return io;
}

bool GateRecordInRange(const LdiGateIo& io) {
  if (!IsNode(io.node)) return false;
  if (io.param >= kParameterCount) return false;
  // Only word gates have their digit position checked; a gate of any other type passes whatever
  // bit it holds.
  if (io.type == LDI_TYPE_WORD && (io.bit < kWholeWord || io.bit > kLastDigit)) return false;
  return true;
}

}  // namespace

LdiGateIo* GateIoOnOpenPort(const LdiCall* call) {
  LdiGateIo* const io = GateIoOf(call);
  if (io == nullptr) return nullptr;
  if (WorkspaceOf(call)->portHandle == 0) return nullptr;
  if (!GateRecordInRange(*io)) return nullptr;
  return io;
}

}  // namespace tcudv
