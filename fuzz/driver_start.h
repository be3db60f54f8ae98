// A driver instance started on the fuzzers' fake port.
#ifndef TCUDVNT_FUZZ_DRIVER_START_H
#define TCUDVNT_FUZZ_DRIVER_START_H

#include <cstdint>

#include "base/workspace.h"
#include "fuzz_input.h"

namespace tcudv::fuzz {

// Resets the fake line and runs ColdStart with the port open and the input's
// reply time-out; fails when the open fails. The workspace is the process's.
Workspace& StartOnFreshLine(FuzzInput& in);

// Operation `operation` with `record` on the workspace; LdiMain's result.
int32_t Call(Workspace& workspace, uint32_t operation, void* record);

}  // namespace tcudv::fuzz

#endif
