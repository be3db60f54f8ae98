// The failures of the POSIX layer's system calls, and CommTakeFailure.
#include "platform/comm_posix_failure.h"

#include <atomic>
#include <cerrno>

namespace tcudv::posix {
namespace {

// Where no open port keeps a failure. Two threads failing opens at once may
// mix one's call with the other's error: a cause then reads wrong, nothing more.
std::atomic<const char*> loneCall{nullptr};
std::atomic<uint32_t> loneError{0};

}  // namespace

bool FailedWith(PortRecord* port, const char* call, int error) {
  if (port != nullptr) {
    port->failure = CommFailure{call, static_cast<uint32_t>(error)};
  } else {
    loneError.store(static_cast<uint32_t>(error), std::memory_order_relaxed);
    loneCall.store(call, std::memory_order_release);
  }
  return false;
}

bool Failed(PortRecord* port, const char* call) {
  return FailedWith(port, call, errno);
}

void ForgetLoneFailure() {
  loneCall.store(nullptr, std::memory_order_release);
}

void KeepUntakenFailure(PortRecord& port) {
  if (port.failure.call != nullptr)
    FailedWith(nullptr, port.failure.call, static_cast<int>(port.failure.error));
  port.failure = CommFailure{};
}

}  // namespace tcudv::posix

namespace tcudv {

using namespace posix;

bool CommTakeFailure(CommHandle handle, CommFailure* failure) {
  CommFailure taken{};
  if (handle == kInvalidHandle) {
    taken.call = loneCall.exchange(nullptr, std::memory_order_acq_rel);
    taken.error = loneError.load(std::memory_order_relaxed);
  } else if (PortRecord* port = PortOf(handle)) {
    taken = port->failure;
    port->failure = CommFailure{};
  }
  if (taken.call == nullptr) return false;
  if (failure != nullptr) *failure = taken;
  return true;
}

}  // namespace tcudv
