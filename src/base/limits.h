// The sizes the workspace is built from and every bound on a node or parameter index.
#ifndef TCUDVNT_LIMITS_H
#define TCUDVNT_LIMITS_H

#include <cstddef>

namespace tcudv {

inline constexpr unsigned kNodeRows = 100;  // nodes 0 to 99
inline constexpr unsigned kParameterCount = 28;
inline constexpr size_t kPortNameSize = 12;
inline constexpr size_t kReplyBufferSize = 32;
inline constexpr size_t kRequestBufferSize = 32;

}  // namespace tcudv

#endif
