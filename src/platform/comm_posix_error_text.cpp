// An errno's name and text, from the C library's own tables (nothing
// allocated, no shared buffer). A file of its own: the tests' fake comm layer
// takes it as it is.
#include <cstdio>
#include <cstring>

#include "platform/comm.h"

namespace tcudv {

void CommErrorText(uint32_t error, char* text, uint32_t size) {
  const int code = static_cast<int>(error);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* name = strerrorname_np(code);
  const char* description = strerrordesc_np(code);
#else
  const char* name = nullptr;
  const char* description = nullptr;
#endif
  if (name != nullptr && description != nullptr) {
    std::snprintf(text, size, "%s (%s)", name, description);
  } else {
    std::snprintf(text, size, "errno %d", code);
  }
}

}  // namespace tcudv
