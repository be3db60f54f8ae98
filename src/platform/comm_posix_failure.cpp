// The failures of the POSIX layer's system calls, and CommTakeFailure.
#include "platform/comm_posix_failure.h"

#include <cerrno>

#include "platform/comm_failure_slot.h"

namespace tcudv::posix {
namespace {

LoneFailureSlot lone;

}  // namespace

bool FailedWith(PortRecord* port, const char* call, int error) {
  if (port != nullptr) {
    // A later failure on the same port replaces one not yet taken.
    port->failure = CommFailure{call, static_cast<uint32_t>(error)};
  } else {
    lone.Keep(call, static_cast<uint32_t>(error));
  }
  return false;
}

bool Failed(PortRecord* port, const char* call) {
  return FailedWith(port, call, errno);
}

void ForgetLoneFailure() {
  lone.Forget();
}

void KeepUntakenFailure(PortRecord& port) {
  CommFailure untaken{};
  // Only a failure that exists moves to the slot, and taking it empties the port's record; a close
  // with none leaves the slot as it was.
  if (TakeKeptFailure(port.failure, &untaken)) lone.Keep(untaken.call, untaken.error);
}

}  // namespace tcudv::posix

namespace tcudv {

bool CommTakeFailure(CommHandle handle, CommFailure* failure) {
  // The invalid handle asks for the slot, where the failures of calls with no open port are kept.
  if (handle == kInvalidHandle) return posix::lone.Take(failure);
  posix::PortRecord* port = posix::PortOf(handle);
  // When PortOf finds no port, the answer is false and *failure is left untouched.
  return port != nullptr && TakeKeptFailure(port->failure, failure);
}

}  // namespace tcudv
