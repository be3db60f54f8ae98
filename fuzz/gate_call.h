// One SingleRead or SingleWrite as the input makes it: what the read and the
// write fuzzer share up to their own checks.
#ifndef TCUDVNT_FUZZ_GATE_CALL_H
#define TCUDVNT_FUZZ_GATE_CALL_H

#include <cstdint>

#include "base/workspace.h"
#include "fuzz_gate.h"
#include "fuzz_input.h"

namespace tcudv::fuzz {

struct GateCall {
  FuzzGate gate;
  uint8_t cellBefore[4] = {};  // the host's cell as it was before the call
  int32_t result = -1;
};

// Makes the gate (for a write, a word gate may get a bit number), scripts the
// line from the rest of the input and calls `operation` with the calls and log
// counted from there. Fails on a result outside 0 to 2, or a record not given
// back as it came.
void CallGate(FuzzInput& in, Workspace& workspace, uint32_t operation, GateCall& call);

}  // namespace tcudv::fuzz

#endif
