// The driver's one module-wide setting: set by EndLdi, it makes every later
// call of every instance a no-op. (The comm layers keep their ports' records
// module-wide too; nothing of an instance's own lives outside its workspace.)
#ifndef TCUDVNT_ENDED_FLAG_H
#define TCUDVNT_ENDED_FLAG_H

#include <cstdint>

namespace tcudv {

bool DriverEnded();
void SetEndedFlag(uint32_t value);

}  // namespace tcudv

#endif
