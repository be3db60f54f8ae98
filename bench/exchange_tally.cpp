/*
 * Adds up each transaction's costs in a Figures value and keeps every CPU time and every
 * wall-to-rules ratio. Result divides the sums by the count and sorts copies of the kept values to
 * take medians and other quantiles.
 */
#include "exchange_tally.h"

#include <algorithm>

namespace tcudv::bench {
namespace {

// Takes the nearest rank of a non-empty sorted vector. For example, 600 values with q 0.99 give
// 0.99 × 599 + 0.5 = 593.51, so index 593.
double Quantile(const std::vector<double>& sorted, double q) {
  const size_t at = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[at];
}

}  // namespace

ExchangeTally::ExchangeTally(bool ruled, size_t expected) : ruled_(ruled) {
  ratios_.reserve(expected);  // no allocation while transactions are counted
  cpus_.reserve(expected);
}

void ExchangeTally::AddTransaction(bool ok, int64_t wallNs, double cpuUs, const LineWaits& waits,
                                   size_t allocations) {
  ++sums_.transactions;
  sums_.cpuUs += cpuUs;
  cpus_.push_back(cpuUs);
  if (!ok) ++sums_.failed;
  sums_.wallUs += static_cast<double>(wallNs) / 1e3;
  sums_.allocs += static_cast<double>(allocations);
  // Unruled kinds record nothing about waits, so their ratio and rules fields stay 0.
  if (!ruled_) return;
  const int64_t rules = waits.askedNs + waits.pollNs;
  ratios_.push_back(static_cast<double>(wallNs) / static_cast<double>(rules));
  sums_.rulesMs += static_cast<double>(rules) / 1e6;
  sums_.sleeps += waits.sleeps;
  // Oversleeping is the time slept beyond the time asked for.
  sums_.oversleptUs += static_cast<double>(waits.sleptNs - waits.askedNs) / 1e3;
  // The rest is the wall time left after removing both the sleeps and the reply polls.
  sums_.restUs += static_cast<double>(wallNs - waits.sleptNs - waits.pollNs) / 1e3;
}

Figures ExchangeTally::Result() const {
  Figures f = sums_;
  // With no transactions the sums are returned as they are, which avoids dividing by zero and
  // taking quantiles of an empty vector.
  if (f.transactions == 0) return f;
  const double n = static_cast<double>(f.transactions);
  f.cpuUs /= n;
  std::vector<double> sortedCpus = cpus_;
  std::sort(sortedCpus.begin(), sortedCpus.end());
  f.cpuMedUs = Quantile(sortedCpus, 0.5);
  f.wallUs /= n;
  f.allocs /= n;
  f.ruled = ruled_ && !ratios_.empty();
  if (!f.ruled) return f;
  std::vector<double> sorted = ratios_;
  std::sort(sorted.begin(), sorted.end());
  f.ratioMin = sorted.front();
  f.ratioMed = Quantile(sorted, 0.5);
  f.ratioP99 = Quantile(sorted, 0.99);
  f.ratioMax = sorted.back();
  f.rulesMs /= n;
  f.sleeps /= n;
  f.oversleptUs /= n;
  f.restUs /= n;
  return f;
}

}  // namespace tcudv::bench
