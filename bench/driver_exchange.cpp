// The driver's read or write transaction of gate 01SET through LdiMain, on the
// benchmarks' line (tcudv-sim on a pseudo-terminal, IFG = 0).
#include "bench_line.h"
#include "exchange.h"
#include "ldi.h"

namespace tcudv::bench {
namespace {

// One gate of node 1, SET, as the address parser gives it: a float.
struct SetGate {
  LdiGateIo io{};
  float value = 0;
  SetGate() {
    io.label = "01SET";
    io.node = 1;
    io.type = LDI_TYPE_FLOAT;
    io.param = 2;
    io.bit = -1;
    io.value = &value;
  }
};

class DriverExchange : public Exchange {
 public:
  DriverExchange(BenchLine* line, bool write)
      : line_(line), operation_(write ? LDI_OP_SINGLE_WRITE : LDI_OP_SINGLE_READ) {}

  // Reads the gate once: a write then writes the value the gate holds, so the
  // simulator's state stays as it started (the floor's simulator has the same).
  bool Start() {
    if (line_->Call(LDI_OP_SINGLE_READ, &gate_.io) != LDI_OK) return false;
    held_ = gate_.value;
    return Once();
  }

  bool Once() override {
    gate_.value = held_;
    return line_->Call(operation_, &gate_.io) == LDI_OK;
  }

 private:
  BenchLine* line_;
  uint32_t operation_;
  SetGate gate_;
  float held_ = 0;
};

}  // namespace

Exchange* StartDriverExchange(bool write, std::string& error) {
  BenchLine* line = BenchLine::Get(error);
  if (line == nullptr) return nullptr;
  auto* exchange = new DriverExchange(line, write);
  if (!exchange->Start()) {
    delete exchange;
    error = "the driver's transaction failed";
    return nullptr;
  }
  return exchange;
}

}  // namespace tcudv::bench
