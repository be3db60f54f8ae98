/*
 * Runs the single-read transaction, logs its result whenever it is not LDI_OK, and passes that
 * result back unchanged.
 */
#include "protocol/single_read.h"

#include "base/host_log.h"
#include "protocol/do_read.h"

namespace tcudv {

int32_t SingleRead(LdiCall* call) {
  const int32_t result = DoRead(call, LDI_OP_SINGLE_READ);
  if (result != LDI_OK) HostLog(kLogInfo, "LDIYY> SingleRead(), ret val is %d", result);
  return result;
}

}  // namespace tcudv
