// The benchmarks' program. Without options of its own it runs the benchmarks
// and prints the side-by-side summary; "--syscalls=PATH" adds the system calls
// counted before. "--syscall-run KIND COUNT" is the run that strace counts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "results.h"
#include "summary.h"
#include "syscall_run.h"

int main(int argc, char** argv) {
  using namespace tcudv::bench;
  if (argc == 4 && std::strcmp(argv[1], "--syscall-run") == 0) return SyscallRun(argv[2], argv[3]);

  std::string syscallsPath;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--syscalls=", 11) == 0) {
      syscallsPath = argv[i] + 11;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(syscallsPath);
  return AnyFailure() ? 1 : 0;
}
