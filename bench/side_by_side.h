// The transactions measured side by side: the driver's read and write of
// 01SET against tcudv-sim with IFG = 0, the floor of that read, and libmodbus'
// RTU master reading one register, each over a pseudo-terminal. They take
// turns in blocks of a few transactions each, so that a machine whose load
// changes during the run weighs on all of them alike.
#ifndef TCUDVNT_BENCH_SIDE_BY_SIDE_H
#define TCUDVNT_BENCH_SIDE_BY_SIDE_H

#include <string>
#include <vector>

#include "exchange_tally.h"

namespace tcudv::bench {

struct Measured {
  std::string kind;  // as GetExchange takes it
  Figures figures;
};

// `transactions` of each kind; false with `error` set when a kind cannot be set up.
bool RunSideBySide(size_t transactions, std::vector<Measured>& measured, std::string& error);

}  // namespace tcudv::bench

#endif
