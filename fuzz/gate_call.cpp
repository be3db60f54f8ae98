/*
 * Makes the gate and scripts the fake line from the input, keeps copies of the record and the
 * value cell, clears the port-call log and the fixed-log count, and then calls the operation. A
 * result outside LDI_OK to LDI_FAILED, or a record not given back as it came, fails the run.
 */
#include "gate_call.h"

#include <cstring>

#include "driver_start.h"
#include "fake/fake_comm.h"
#include "ldi.h"
#include "line_script.h"
#include "support/fail.h"
#include "support/fixed_log.h"

namespace tcudv::fuzz {

void CallGate(FuzzInput& in, Workspace& workspace, uint32_t operation, GateCall& call) {
  MakeGate(in, workspace, operation == LDI_OP_SINGLE_WRITE, call.gate);
  ScriptLine(in);

  const LdiGateIo record = call.gate.io;
  std::memcpy(call.cellBefore, call.gate.cell, sizeof call.cellBefore);
  fake::ClearCalls();
  test::TakeFixedLogCount();

  call.result = Call(workspace, operation, &call.gate.io);
  if (call.result < LDI_OK || call.result > LDI_FAILED) test::Fail("result outside 0 to 2");
  if (!SameRecord(record, call.gate.io))
    test::Fail("the gate record was not given back as it came");
}

}  // namespace tcudv::fuzz
