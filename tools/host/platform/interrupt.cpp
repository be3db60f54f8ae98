#include "platform/interrupt.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/private_directory.h"
#include "platform/signal_safe_write.h"

namespace tcudv::host {
namespace {

constexpr int kSignalExitBase = 128;

volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t firstSignal = 0;

// Fixed storage: the signal handler may not allocate.
constexpr size_t kMaxPaths = 8;
constexpr size_t kMaxPathLength = 512;
char scratchPaths[kMaxPaths][kMaxPathLength];
volatile std::sig_atomic_t scratchCount = 0;
// Set and read whole; a pointer to a string that lives for the run.
const char* volatile textAtExit = nullptr;

void OnInterrupt(int signal) {
  // Windows resets the handler before it runs; POSIX keeps it either way.
  std::signal(signal, OnInterrupt);
  if (interrupts > 0) {
    if (const char* text = textAtExit) WriteToStdoutNow(text);
    for (std::sig_atomic_t i = scratchCount; i > 0; --i) RemovePathNow(scratchPaths[i - 1]);
    std::_Exit(kSignalExitBase + signal);
  }
  firstSignal = signal;
  interrupts = 1;
}

}  // namespace

void CatchInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#ifdef SIGHUP
  // A closed terminal or a hang-up ends the run as cleanly as SIGTERM does.
  std::signal(SIGHUP, OnInterrupt);
#endif
}

bool Interrupted() {
  return interrupts != 0;
}

int InterruptedExitCode() {
  return kSignalExitBase + firstSignal;
}

void WaitUnlessInterrupted(uint32_t ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!Interrupted()) {
    const auto now = Clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(
        std::min<Clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
}

void WriteAtAbruptExit(const char* text) {
  textAtExit = text;
}

void RemoveAtAbruptExit(const std::string& path) {
  if (scratchCount >= static_cast<std::sig_atomic_t>(kMaxPaths) || path.size() >= kMaxPathLength) {
    return;
  }
  std::memcpy(scratchPaths[scratchCount], path.c_str(), path.size() + 1);
  scratchCount = scratchCount + 1;
}

void ForgetAtAbruptExit(const std::string& path) {
  for (std::sig_atomic_t i = scratchCount; i > 0; --i) {
    if (path != scratchPaths[i - 1]) continue;
    for (std::sig_atomic_t j = i; j < scratchCount; ++j) {
      std::memcpy(scratchPaths[j - 1], scratchPaths[j], kMaxPathLength);
    }
    scratchCount = scratchCount - 1;
    return;
  }
}

}  // namespace tcudv::host
