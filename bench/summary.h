// The side-by-side table printed after the benchmarks: each exchange's figures,
// its system calls per transaction (counted by scripts/bench.sh under strace),
// and the read's CPU time against the floor and against libmodbus.
#ifndef TCUDVNT_BENCH_SUMMARY_H
#define TCUDVNT_BENCH_SUMMARY_H

#include <string>

namespace tcudv::bench {

// `syscallsPath`: lines of "kind calls-per-transaction [name=calls ...]", or empty.
void PrintSummary(const std::string& syscallsPath);

}  // namespace tcudv::bench

#endif
