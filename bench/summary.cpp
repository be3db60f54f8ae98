/*
 * Prints the side-by-side table of measured figures, joined where available with system-call
 * counts read from a file. It then prints each kind's calls by name and finally the CPU ratios of
 * the driver's read against the floor and libmodbus. Kinds with no counted line show "-" and "(not
 * counted)".
 */
#include "summary.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace tcudv::bench {
namespace {

struct Syscalls {
  std::string perTransaction = "-";
  std::string byName;
};

// Each line gives a kind, its calls per transaction, and the rest of the line as the calls by
// name. Lines with fewer than two fields are skipped, and a later line for the same kind replaces
// an earlier one. An empty path or an unreadable file gives an empty map.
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

const char* NameOf(const std::string& kind) {
  if (kind == "read") return "driver: read 01SET";
  if (kind == "write") return "driver: write 01SET";
  if (kind == "floor") return "floor of the read";
  if (kind == "libmodbus") return "libmodbus: read 1 register";
  // For an unknown kind this returns the kind's own buffer, which stays valid only while that
  // string lives.
  return kind.c_str();
}

const Figures* FiguresOf(const std::vector<Measured>& measured, const char* kind) {
  for (const Measured& m : measured) {
    if (m.kind == kind) return &m.figures;
  }
  return nullptr;
}

void PrintRatio(const char* what, const Figures* ours, const Figures* other) {
  // A missing kind, or an other side with no positive CPU time, prints nothing and avoids dividing
  // by zero. For example, a mean of 30 us against 20 us prints 1.50.
  if (ours == nullptr || other == nullptr || other->cpuUs <= 0 || other->cpuMedUs <= 0) return;
  std::printf("  %s: %.2f of the means (%.1f / %.1f us), %.2f of the medians (%.1f / %.1f us)\n",
              what, ours->cpuUs / other->cpuUs, ours->cpuUs, other->cpuUs,
              ours->cpuMedUs / other->cpuMedUs, ours->cpuMedUs, other->cpuMedUs);
}

}  // namespace

void PrintSummary(const std::vector<Measured>& measured, const std::string& syscallsPath) {
  std::map<std::string, Syscalls> syscalls = ReadSyscalls(syscallsPath);
  std::printf("\nTransactions, side by side (per transaction):\n");
  std::printf("%-27s %5s %6s %8s %9s %9s %9s %9s %8s %6s %12s %7s %7s %10s %6s %8s\n", "", "n",
              "failed", "wall_ms", "ratio_min", "ratio_med", "ratio_p99", "ratio_max", "rules_ms",
              "sleeps", "overslept_us", "rest_us", "cpu_us", "cpu_med_us", "allocs", "syscalls");
  for (const Measured& m : measured) {
    const Figures& f = m.figures;
    // The wall time is kept in microseconds, and dividing by 1e3 gives the wall_ms column.
    std::printf("%-27s %5zu %6zu %8.3f", NameOf(m.kind), f.transactions, f.failed, f.wallUs / 1e3);
    if (f.ruled) {
      std::printf(" %9.3f %9.3f %9.3f %9.3f %8.2f %6.2f %12.0f %7.0f", f.ratioMin, f.ratioMed,
                  f.ratioP99, f.ratioMax, f.rulesMs, f.sleeps, f.oversleptUs, f.restUs);
    } else {
      // Unruled rows print a dash in each of the eight rule columns so the later columns stay
      // aligned.
      std::printf(" %9s %9s %9s %9s %8s %6s %12s %7s", "-", "-", "-", "-", "-", "-", "-", "-");
    }
    // The map's operator[] inserts a default entry for an uncounted kind, so its column shows "-".
    // This is why the map is not const.
    std::printf(" %7.1f %10.1f %6.2f %8s\n", f.cpuUs, f.cpuMedUs, f.allocs,
                syscalls[m.kind].perTransaction.c_str());
  }
  std::printf("\nSystem calls per transaction, by name:\n");
  for (const Measured& m : measured) {
    const Syscalls& calls = syscalls[m.kind];
    std::printf("  %-27s %s\n", NameOf(m.kind),
                calls.byName.empty() ? "(not counted)" : calls.byName.c_str());
  }
  std::printf("\nThe read transaction:\n");
  const Figures* read = FiguresOf(measured, "read");
  PrintRatio("CPU, ours / floor", read, FiguresOf(measured, "floor"));
  PrintRatio("CPU, ours / libmodbus", read, FiguresOf(measured, "libmodbus"));
  std::printf("  system calls per read: %s\n", syscalls["read"].perTransaction.c_str());
}

}  // namespace tcudv::bench
