// What one kind of transaction cost, added up over its transactions: wall
// time against the waits the rules ask for, CPU time, heap allocations.
#ifndef TCUDVNT_BENCH_EXCHANGE_TALLY_H
#define TCUDVNT_BENCH_EXCHANGE_TALLY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "line_waits.h"

namespace tcudv::bench {

struct Figures {
  size_t transactions = 0;
  size_t failed = 0;    // transactions that did not succeed (counted in the figures all the same)
  double cpuUs = 0;     // CPU time of the calling thread, per transaction: the mean
  double cpuMedUs = 0;  // and the median
  double wallUs = 0;    // wall time, per transaction
  double allocs = 0;    // heap allocations, per transaction
  bool ruled = false;   // whether the rules' waits below were recorded
  double ratioMin = 0, ratioMed = 0, ratioP99 = 0, ratioMax = 0;  // wall / the rules' waits
  double rulesMs = 0;      // the rules' waits: sleeps asked for and polls for reply bytes
  double sleeps = 0;       // sleeps per transaction
  double oversleptUs = 0;  // how much longer than asked the sleeps took
  double restUs = 0;       // wall time outside sleeps and polls
};

class ExchangeTally {
 public:
  ExchangeTally(bool ruled, size_t expected);

  void AddTransaction(bool ok, int64_t wallNs, double cpuUs, const LineWaits& waits,
                      size_t allocations);
  Figures Result() const;

 private:
  bool ruled_;
  Figures sums_;
  std::vector<double> ratios_;
  std::vector<double> cpus_;
};

}  // namespace tcudv::bench

#endif
