// One kind of transaction the benchmarks measure: set up once per process,
// then made as often as asked, on the calling thread.
#ifndef TCUDVNT_BENCH_EXCHANGE_H
#define TCUDVNT_BENCH_EXCHANGE_H

#include <string>

namespace tcudv::bench {

class Exchange {
 public:
  virtual ~Exchange() = default;
  // One transaction; false when it failed.
  virtual bool Once() = 0;
  // Whether the rules of our line make it wait (sleeps and reply polls are recorded).
  virtual bool HasRuleWaits() const { return true; }
};

// The kinds: "read" and "write" (the driver), "floor", "libmodbus". Each is set
// up on its first use and kept until the process ends; nullptr with `error`
// set when it cannot be set up.
Exchange* GetExchange(const std::string& kind, std::string& error);

// The ones GetExchange sets up.
Exchange* StartDriverExchange(bool write, std::string& error);
Exchange* StartFloorExchange(std::string& error);
Exchange* StartModbusExchange(std::string& error);

}  // namespace tcudv::bench

#endif
