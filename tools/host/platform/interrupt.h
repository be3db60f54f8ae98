// Ctrl-C, SIGTERM and SIGHUP: the transaction under way finishes (the driver
// cannot be interrupted), the command stops before its next gate, ends the
// driver instance and reports what was done; a second signal ends the tool at once.
#ifndef TCUDV_HOST_INTERRUPT_H
#define TCUDV_HOST_INTERRUPT_H

#include <cstdint>
#include <string>

namespace tcudv::host {

void CatchInterrupt();
bool Interrupted();
// The exit code of a command that a signal stopped, as a shell gives it:
// 128 and the signal's number (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).
int InterruptedExitCode();

// Waits ms milliseconds, or less when interrupted.
void WaitUnlessInterrupted(uint32_t ms);

// What an ending at once writes to stdout to leave the terminal as it was
// (a hidden cursor shown again); null for nothing. text must live for the
// whole run, as a string literal does.
void WriteAtAbruptExit(const char* text);

// Paths that an ending at once removes, the latest first (a few at most).
void RemoveAtAbruptExit(const std::string& path);
void ForgetAtAbruptExit(const std::string& path);

}  // namespace tcudv::host

#endif
