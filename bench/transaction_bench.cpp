// The transactions side by side, each over a pseudo-terminal: the driver's read
// and write of 01SET against tcudv-sim with IFG = 0, the floor of that read, and
// libmodbus' RTU master reading one register. Per transaction: CPU time of the
// calling thread, wall time, wall time against the waits our line's rules ask
// for, and heap allocations.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "exchange.h"
#include "line_waits.h"
#include "results.h"

namespace tcudv::bench {
namespace {

// Every benchmark runs exactly this many iterations, so its quantiles and means cover 600
// transactions.
constexpr int kTransactions = 600;

// CPU time of the calling thread, as the kernel accounts it (not sampled).
double ThreadCpuUs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e6 + static_cast<double>(used.tv_nsec) / 1e3;
}

// The vector is taken by value, so sorting it leaves the caller's order alone. The index is the
// nearest rank: with 600 values and q = 0.99 it is 0.99 * 599 + 0.5 = 593.51, cut to 593. Values
// must not be empty.
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// Marks the kind as failed in the shared results before the benchmark skips with the message.
void Fail(benchmark::State& state, const std::string& kind, const std::string& error) {
  RecordFailure(kind);
  state.SkipWithError(error.c_str());
}

void RunExchange(benchmark::State& state, const std::string& kind) {
  std::string error;
  Exchange* exchange = GetExchange(kind, error);
  if (exchange == nullptr) return Fail(state, kind, error);
  // One transaction outside the timed loop, so setup stays out of the figures and a dead exchange
  // fails at once.
  if (!exchange->Once()) return Fail(state, kind, "the transaction failed");
  const bool ruled = exchange->HasRuleWaits();
  std::vector<double> ratios;
  ratios.reserve(kTransactions);
  double wallUs = 0;
  double ruleMs = 0;
  double oversleptUs = 0;
  double ownUs = 0;
  size_t allocations = 0;
  uint32_t sleeps = 0;
  size_t done = 0;
  // The thread's CPU time spans the whole loop, the framework's own work included, and is then
  // divided by the transactions done.
  const double cpuBefore = ThreadCpuUs();
  for (auto _ : state) {
    // Starts and takes the wait record around each transaction, so the waits read belong to this
    // one alone.
    StartWaits();
    const int64_t start = NowNs();
    bool ok;
    {
      // The scope covers only Once, so the allocations counted are the transaction's own.
      test::CountingScope counting;
      ok = exchange->Once();
      allocations += counting.Count().allocations;
    }
    const int64_t wall = NowNs() - start;
    const LineWaits waits = TakeWaits();
    // A failure returns before any figures are recorded, so a kind with a failed transaction
    // reports nothing.
    if (!ok) return Fail(state, kind, "the transaction failed");
    ++done;
    wallUs += static_cast<double>(wall) / 1e3;
    if (ruled) {
      // The time the line's rules ask for is the sleep asked plus the polling. For example, a wall
      // of 2.4 ms against 2.0 ms of rules gives a ratio of 1.2.
      const int64_t rules = waits.askedNs + waits.pollNs;
      ratios.push_back(static_cast<double>(wall) / static_cast<double>(rules));
      ruleMs += static_cast<double>(rules) / 1e6;
      oversleptUs += static_cast<double>(waits.sleptNs - waits.askedNs) / 1e3;
      // What is left of the wall time once the slept and polled time is taken out.
      ownUs += static_cast<double>(wall - waits.sleptNs - waits.pollNs) / 1e3;
      sleeps += waits.sleeps;
    }
    // Under UseManualTime this wall time, and not the framework's clock, is the time reported.
    state.SetIterationTime(static_cast<double>(wall) / 1e9);
  }
  const double cpuUs = ThreadCpuUs() - cpuBefore;
  // done stays 0 only when the loop ran no iteration, and then nothing is recorded.
  if (done == 0) return;
  const double n = static_cast<double>(done);
  Figures figures;
  figures.cpuUs = cpuUs / n;
  figures.wallUs = wallUs / n;
  figures.allocs = static_cast<double>(allocations) / n;
  if (ruled) {
    figures.ratioMed = Quantile(ratios, 0.5);
    state.counters["ratio_min"] = Quantile(ratios, 0.0);
    state.counters["ratio_med"] = figures.ratioMed;
    state.counters["ratio_p99"] = Quantile(ratios, 0.99);
    state.counters["ratio_max"] = Quantile(ratios, 1.0);
    state.counters["rules_ms"] = ruleMs / n;
    state.counters["sleeps"] = sleeps / n;
    state.counters["overslept_us"] = oversleptUs / n;
    state.counters["rest_us"] = ownUs / n;
  }
  state.counters["cpu_us"] = figures.cpuUs;
  state.counters["allocs"] = figures.allocs;
  RecordFigures(kind, figures);
}

void BM_ReadTransaction(benchmark::State& state) {
  RunExchange(state, "read");
}
void BM_WriteTransaction(benchmark::State& state) {
  RunExchange(state, "write");
}
void BM_FloorOfRead(benchmark::State& state) {
  RunExchange(state, "floor");
}
void BM_LibmodbusRead(benchmark::State& state) {
  RunExchange(state, "libmodbus");
}

BENCHMARK(BM_ReadTransaction)
    ->Iterations(kTransactions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTransaction)
    ->Iterations(kTransactions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorOfRead)
    ->Iterations(kTransactions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibmodbusRead)
    ->Iterations(kTransactions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tcudv::bench
