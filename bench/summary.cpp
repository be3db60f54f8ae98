#include "summary.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "results.h"

namespace tcudv::bench {
namespace {

struct Syscalls {
  std::string perTransaction = "-";
  std::string byName;
};

std::map<std::string, Syscalls> ReadSyscalls(const std::string& path) {
  std::map<std::string, Syscalls> counted;
  if (path.empty()) return counted;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string kind;
    Syscalls calls;
    if (!(fields >> kind >> calls.perTransaction)) continue;
    std::getline(fields >> std::ws, calls.byName);
    counted[kind] = calls;
  }
  return counted;
}

void PrintRatio(const char* what, const Figures* ours, const Figures* other) {
  if (ours == nullptr || other == nullptr || other->cpuUs <= 0) {
    std::printf("  %s: not measured\n", what);
    return;
  }
  std::printf("  %s: %.2f (%.1f / %.1f us)\n", what, ours->cpuUs / other->cpuUs, ours->cpuUs,
              other->cpuUs);
}

}  // namespace

void PrintSummary(const std::string& syscallsPath) {
  const struct {
    const char* kind;
    const char* name;
  } rows[] = {{"read", "driver: read 01SET"},
              {"write", "driver: write 01SET"},
              {"floor", "floor of the read"},
              {"libmodbus", "libmodbus: read 1 register"}};
  std::map<std::string, Syscalls> syscalls = ReadSyscalls(syscallsPath);

  std::printf("\nPer transaction, side by side:\n");
  std::printf("%-28s %9s %10s %10s %7s %9s  %s\n", "", "cpu_us", "wall_us", "ratio_med", "allocs",
              "syscalls", "by name");
  for (const auto& row : rows) {
    const Figures* figures = FiguresOf(row.kind);
    const Syscalls& calls = syscalls[row.kind];
    if (figures == nullptr) {
      std::printf("%-28s %9s %10s %10s %7s %9s  %s\n", row.name, "-", "-", "-", "-",
                  calls.perTransaction.c_str(), calls.byName.c_str());
      continue;
    }
    char ratio[16] = "-";
    if (figures->ratioMed >= 0) std::snprintf(ratio, sizeof ratio, "%.3f", figures->ratioMed);
    std::printf("%-28s %9.1f %10.1f %10s %7.2f %9s  %s\n", row.name, figures->cpuUs,
                figures->wallUs, ratio, figures->allocs, calls.perTransaction.c_str(),
                calls.byName.c_str());
  }
  std::printf("\nThe read transaction:\n");
  PrintRatio("CPU, ours / floor", FiguresOf("read"), FiguresOf("floor"));
  PrintRatio("CPU, ours / libmodbus", FiguresOf("read"), FiguresOf("libmodbus"));
  std::printf("  system calls per read: %s\n", syscalls["read"].perTransaction.c_str());
}

}  // namespace tcudv::bench
