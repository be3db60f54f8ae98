// Where a comm layer keeps why a call failed: with each open port, and in one
// slot for the failures that no open port can keep (an open, a close).
#ifndef TCUDVNT_COMM_FAILURE_SLOT_H
#define TCUDVNT_COMM_FAILURE_SLOT_H

#include <atomic>
#include <cstdint>

#include "platform/comm.h"

namespace tcudv {

// Moves what was kept into *failure (when not null) and forgets it; false when nothing was.
inline bool TakeKeptFailure(CommFailure& kept, CommFailure* failure) {
  const CommFailure taken = kept;
  kept = CommFailure{};
  if (taken.call == nullptr) return false;
  if (failure != nullptr) *failure = taken;
  return true;
}

// Shared by every thread: two failing at once may mix one's call with the
// other's error, so that a cause reads wrong; nothing more.
class LoneFailureSlot {
 public:
  void Keep(const char* call, uint32_t error) {
    error_.store(error, std::memory_order_relaxed);
    call_.store(call, std::memory_order_release);
  }
  void Forget() { call_.store(nullptr, std::memory_order_release); }
  bool Take(CommFailure* failure) {
    CommFailure taken{call_.exchange(nullptr, std::memory_order_acq_rel),
                      error_.load(std::memory_order_relaxed)};
    return TakeKeptFailure(taken, failure);
  }

 private:
  std::atomic<const char*> call_{nullptr};
  std::atomic<uint32_t> error_{0};
};

}  // namespace tcudv

#endif
