#include "protocol/single_write.h"

#include <cstring>

#include "base/host_log.h"
#include "protocol/do_write.h"

namespace tcudv {
namespace {

// The label is the host's text: the log shows at most this much of it, read no further.
constexpr size_t kShownLabelSize = 64;

}  // namespace

int32_t SingleWrite(LdiCall* call) {
  const int32_t result = DoWrite(call, LDI_OP_SINGLE_WRITE);
  if (result != LDI_OK) {
    const auto* io = call != nullptr ? static_cast<const LdiGateIo*>(call->record) : nullptr;
    char label[kShownLabelSize] = {};
    if (io != nullptr && io->label != nullptr) {
      std::memcpy(label, io->label, strnlen(io->label, sizeof label - 1));
    }
    HostLog(kLogInfo, "LDIYY> SingleWrite() , ret val is %d block '%s'", result, label);
  }
  return result;
}

}  // namespace tcudv
