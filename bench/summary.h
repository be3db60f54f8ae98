// The side-by-side table of the transactions: each one's figures, its system
// calls per transaction (counted by scripts/bench.sh under strace), and the
// read's CPU time against the floor and against libmodbus.
#ifndef TCUDVNT_BENCH_SUMMARY_H
#define TCUDVNT_BENCH_SUMMARY_H

#include <string>
#include <vector>

#include "side_by_side.h"

namespace tcudv::bench {

// `syscallsPath`: lines of "kind calls-per-transaction [name=calls ...]", or empty.
void PrintSummary(const std::vector<Measured>& measured, const std::string& syscallsPath);

}  // namespace tcudv::bench

#endif
