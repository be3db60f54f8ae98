// How often a read or a write sends its frame before it gives up.
#ifndef TCUDVNT_ATTEMPTS_H
#define TCUDVNT_ATTEMPTS_H

namespace tcudv {

inline constexpr int kAttempts = 3;

}  // namespace tcudv

#endif
