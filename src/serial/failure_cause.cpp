/*
 * Writes to the host log why a comm call failed, and only once: the failure kept for a handle is
 * taken when it is read, so a second call finds nothing to log.
 */
#include "serial/failure_cause.h"

#include "base/host_log.h"

namespace tcudv {
namespace {

// "EIO (Input/output error)"; the longest of the systems' texts fit.
inline constexpr uint32_t kErrorTextSize = 160;

}  // namespace

void LogFailureCause(const char* routine, CommHandle handle) {
  CommFailure failure{};
  if (CommTakeFailure(handle, &failure)) LogFailureCause(routine, failure);
}

void LogFailureCause(const char* routine, const CommFailure& failure) {
  // A null call name means no failure was kept.
  if (failure.call == nullptr) return;
  char text[kErrorTextSize];
  CommErrorText(failure.error, text, sizeof text);
  HostLog(kLogInfo, "LDIYY> %s() cause: %s: %s", routine, failure.call, text);
}

void ForgetFailureCause(CommHandle handle) {
  CommTakeFailure(handle, nullptr);
}

}  // namespace tcudv
