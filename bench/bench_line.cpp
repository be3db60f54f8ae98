/*
 * Sets up, once per process, a simulator on a pseudo-terminal and a driver workspace cold-started
 * on it, inside a fresh temporary directory that becomes the working directory. Get caches the
 * outcome of the first Start. Start writes TCUDV.INT, starts the simulator, then cold-starts the
 * driver and checks the resulting gap. CleanUp runs at exit to stop the simulator and remove the
 * directory.
 */
#include "bench_line.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/driver_instance.h"
#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::bench {
namespace {

constexpr char kLink[] = "./bench";   // a port name holds 11 characters
constexpr int32_t kReplyTimeout = 4;  // the driver's default, 40 ms

// These are at file scope so that CleanUp, an atexit handler with no arguments, can reach them.
test::SimProcess simulator;
std::string scratch;

void CleanUp() {
  simulator.Stop();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing during exit.
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

BenchLine* BenchLine::Get(std::string& error) {
  // Only the first call tries to start. Every later call returns the same line, or nullptr with
  // the same error, without retrying.
  static BenchLine* line = nullptr;
  static std::string startError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* fresh = new BenchLine;
    if (fresh->Start(startError)) {
      line = fresh;
    } else {
      delete fresh;
    }
  }
  error = startError;
  return line;
}

bool BenchLine::Start(std::string& error) {
  const std::string pattern = test::MakeTempDirectory("bench");
  // The chdir puts the relative link "./bench", TCUDV.INT and sim.log in the scratch directory.
  if (pattern.empty() || chdir(pattern.c_str()) != 0) {
    error = "no scratch directory";
    return false;
  }
  scratch = pattern;
  // This is registered before the simulator starts, so a failed start is cleaned up as well.
  std::atexit(CleanUp);
  std::ofstream("TCUDV.INT") << "IFG = 0\n";
  if (!simulator.Start(TCUDV_SIM_PATH,
                       {"--pty", "--link", kLink, "--nodes", "1,5", "--silent", "5", "--unanswered",
                        "1:PWR", "--drift", "0"},
                       error, "sim.log")) {
    return false;
  }
  LdiStartup startup = test::StartupFor(kLink, kReplyTimeout);
  // The cold start must succeed and leave frameGap at 0.
  if (Call(LDI_OP_COLD_START, &startup) != LDI_OK || workspace.frameGap != 0) {
    error = "the driver did not start on the simulator with IFG = 0";
    return false;
  }
  return true;
}

int32_t BenchLine::Call(uint32_t operation, void* record) {
  return test::CallLdi(workspace, 0, operation, record);
}

}  // namespace tcudv::bench
