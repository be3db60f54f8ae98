// Ctrl-C: the transaction under way finishes (the driver cannot be
// interrupted), the command stops before its next gate, ends the driver
// instance and reports what was done; a second Ctrl-C ends the tool at once.
#ifndef TCUDV_HOST_INTERRUPT_H
#define TCUDV_HOST_INTERRUPT_H

#include <cstdint>
#include <string>

namespace tcudv::host {

// The exit code of a command that Ctrl-C stopped, as a shell gives it.
inline constexpr int kExitInterrupted = 130;

void CatchInterrupt();
bool Interrupted();

// Waits ms milliseconds, or less when interrupted.
void WaitUnlessInterrupted(uint32_t ms);

// Paths that an ending at once removes, the latest first (a few at most).
void RemoveAtAbruptExit(const std::string& path);
void ForgetAtAbruptExit(const std::string& path);

}  // namespace tcudv::host

#endif
