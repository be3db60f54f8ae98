// The benchmarks' program. It runs the benchmarks of the pure routines (Google
// Benchmark), then the transactions side by side, and prints their summary,
// then the reads that fail beside their waits; "--syscalls=PATH" adds the
// system calls counted before, "--transactions=N" sets how many of each kind
// (600). "--syscall-run KIND COUNT" is the run that scripts/bench.sh counts
// under strace.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "line_costs.h"
#include "side_by_side.h"
#include "summary.h"
#include "syscall_run.h"

namespace {
constexpr int kLineCostReads = 9;  // each line is the median of nine reads
}  // namespace

int main(int argc, char** argv) {
  using namespace tcudv::bench;
  if (argc == 4 && std::strcmp(argv[1], "--syscall-run") == 0) return SyscallRun(argv[2], argv[3]);

  std::string syscallsPath;
  long transactions = 600;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--syscalls=", 11) == 0) {
      syscallsPath = argv[i] + 11;
    } else if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::strtol(argv[i] + 15, nullptr, 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv) || transactions <= 0) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::vector<Measured> measured;
  std::string error;
  if (!RunSideBySide(static_cast<size_t>(transactions), measured, error)) {
    std::fprintf(stderr, "the transactions cannot run: %s\n", error.c_str());
    return 1;
  }
  PrintSummary(measured, syscallsPath);
  if (!PrintLineCosts(kLineCostReads, error)) {
    std::fprintf(stderr, "the line costs cannot run: %s\n", error.c_str());
    return 1;
  }
  for (const Measured& m : measured) {
    if (m.figures.failed == m.figures.transactions) return 1;  // not one succeeded
  }
  return 0;
}
