/*
 * Keeps the ended flag as a plain module variable; any non-zero value counts as ended.
 */
#include "core/ended_flag.h"

namespace tcudv {
namespace {

uint32_t endedFlag = 0;

}  // namespace

bool DriverEnded() {
  return endedFlag != 0;
}

void SetEndedFlag(uint32_t value) {
  endedFlag = value;
}

}  // namespace tcudv
