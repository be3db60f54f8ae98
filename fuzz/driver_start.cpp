#include "driver_start.h"

#include "fuzz_log.h"
#include "ldi.h"
#include "line_script.h"
#include "support/driver_instance.h"

namespace tcudv::fuzz {

int32_t Call(Workspace& workspace, uint32_t operation, void* record) {
  return test::CallLdi(workspace, 0, operation, record);
}

void StartDriver(Workspace& workspace, int32_t replyTimeout) {
  LdiStartup startup = test::StartupFor(kPortName, replyTimeout);
  if (Call(workspace, LDI_OP_COLD_START, &startup) != LDI_OK)
    Fail("ColdStart did not open the fake port");
}

}  // namespace tcudv::fuzz
