/*
 * The exported entry point. Each call is checked in this order: the ended flag, then the operation
 * code's range, then the table entry; the call is then dispatched to that entry.
 */
#include "core/ended_flag.h"
#include "entry/operation_table.h"
#include "ldi.h"

#if defined(_WIN32)
#define LDI_EXPORT
#else
// On Windows LDI_EXPORT is empty; elsewhere default visibility exports LdiMain.
#define LDI_EXPORT __attribute__((visibility("default")))
#endif

extern "C" LDI_EXPORT int32_t LDI_CALL LdiMain(LdiCall* call) {
  using namespace tcudv;
  // Once ended, nothing is looked at, not even the operation code.
  if (DriverEnded()) return LDI_OK;
  if (call == nullptr) return LDI_REFUSED;
  // Codes of 17 and up, like codes with an empty table entry, fail with LDI_FAILED rather than
  // being refused.
  if (call->operation >= kOperationCount) return LDI_FAILED;
  const Operation operation = kOperationTable[call->operation];
  if (operation == nullptr) return LDI_FAILED;
  return operation(call);
}
