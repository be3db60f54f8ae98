/*
 * Wraps LdiMain calls on instance 0 for the fuzzers, and starts one process-wide workspace by
 * ColdStart on a freshly reset fake line, with the reply time-out taken from the next input byte.
 */
#include "driver_start.h"

#include "ldi.h"
#include "line_script.h"
#include "support/driver_instance.h"
#include "support/fail.h"

namespace tcudv::fuzz {

int32_t Call(Workspace& workspace, uint32_t operation, void* record) {
  return test::CallLdi(workspace, 0, operation, record);
}

Workspace& StartOnFreshLine(FuzzInput& in) {
  static Workspace workspace;
  ResetLine();
  LdiStartup startup = test::StartupFor(kPortName, in.Byte());
  if (Call(workspace, LDI_OP_COLD_START, &startup) != LDI_OK)
    test::Fail("ColdStart did not open the fake port");
  return workspace;
}

}  // namespace tcudv::fuzz
