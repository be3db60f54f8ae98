#include "side_by_side.h"

#include <time.h>

#include "exchange.h"
#include "support/allocation_counter.h"

namespace tcudv::bench {
namespace {

constexpr size_t kBlock = 10;
const char* const kKinds[] = {"read", "write", "floor", "libmodbus"};

// CPU time of the calling thread, as the kernel accounts it.
double ThreadCpuUs() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e6 + static_cast<double>(used.tv_nsec) / 1e3;
}

// One block of transactions. Reading the thread's CPU clock is a system call
// of its own; about half of one falls inside each transaction's figure.
void RunBlock(Exchange& exchange, size_t count, ExchangeTally& tally) {
  for (size_t i = 0; i < count; ++i) {
    StartWaits();
    const double cpuBefore = ThreadCpuUs();
    const int64_t start = NowNs();
    bool ok;
    size_t allocations;
    {
      test::CountingScope counting;
      ok = exchange.Once();
      allocations = counting.Count().allocations;
    }
    const int64_t wall = NowNs() - start;
    const double cpu = ThreadCpuUs() - cpuBefore;
    tally.AddTransaction(ok, wall, cpu, TakeWaits(), allocations);
  }
}

}  // namespace

bool RunSideBySide(size_t transactions, std::vector<Measured>& measured, std::string& error) {
  std::vector<Exchange*> exchanges;
  std::vector<ExchangeTally> tallies;
  for (const char* kind : kKinds) {
    Exchange* exchange = GetExchange(kind, error);
    if (exchange == nullptr) {
      error = std::string(kind) + ": " + error;
      return false;
    }
    exchanges.push_back(exchange);
    tallies.emplace_back(exchange->HasRuleWaits(), transactions);
  }
  for (size_t done = 0; done < transactions; done += kBlock) {
    const size_t count = transactions - done < kBlock ? transactions - done : kBlock;
    for (size_t k = 0; k < exchanges.size(); ++k) RunBlock(*exchanges[k], count, tallies[k]);
  }
  measured.clear();
  for (size_t k = 0; k < exchanges.size(); ++k) {
    measured.push_back({kKinds[k], tallies[k].Result()});
  }
  return true;
}

}  // namespace tcudv::bench
