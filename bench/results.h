// What each exchange's benchmark measured, kept for the side-by-side summary.
#ifndef TCUDVNT_BENCH_RESULTS_H
#define TCUDVNT_BENCH_RESULTS_H

#include <string>

namespace tcudv::bench {

struct Figures {
  double cpuUs = 0;      // CPU time of the calling thread per transaction
  double wallUs = 0;     // wall time per transaction
  double ratioMed = -1;  // median of wall / the waits the rules ask for; -1: no such waits
  double allocs = 0;     // heap allocations per transaction
};

void RecordFigures(const std::string& kind, const Figures& figures);
void RecordFailure(const std::string& kind);

// The figures of `kind`, or nullptr when it was not measured.
const Figures* FiguresOf(const std::string& kind);
// Whether any exchange could not be measured (its error was printed by the benchmark).
bool AnyFailure();

}  // namespace tcudv::bench

#endif
