// Why a port call failed, told once in the log after the line that says it failed.
#ifndef TCUDVNT_FAILURE_CAUSE_H
#define TCUDVNT_FAILURE_CAUSE_H

#include "platform/comm.h"

namespace tcudv {

// Logs "LDIYY> <routine>() cause: <call>: <error>" at level 8 when the comm
// layer kept a failure for the handle (kInvalidHandle: a failed open or
// close), and takes it, so that it is told once.
void LogFailureCause(const char* routine, CommHandle handle);

// The same for a failure taken earlier, told after the line it belongs to; nothing for none.
void LogFailureCause(const char* routine, const CommFailure& failure);

// Forgets a kept failure whose call's failure is of no consequence.
void ForgetFailureCause(CommHandle handle);

}  // namespace tcudv

#endif
