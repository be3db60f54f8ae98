// The pure routines per call: SingleAddressParser through LdiMain, and FormatValue.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>

#include "base/parameter_table.h"
#include "base/workspace.h"
#include "ldi.h"
#include "protocol/value_text.h"
#include "support/allocation_counter.h"
#include "support/driver_instance.h"

namespace tcudv::bench {
namespace {

// Zero-initialised and then given the default resolutions, so that the parser picks the types
// those resolutions give.
Workspace DefaultWorkspace() {
  Workspace workspace{};
  test::FillDefaultResolution(workspace);
  return workspace;
}

void BM_SingleAddressParser(benchmark::State& state) {
  // Static, so the workspace is built once and not for each run of the benchmark.
  static Workspace workspace = DefaultWorkspace();
  const struct {
    const char* address;
    int32_t kind;
  } gates[] = {{"01SET", LDI_KIND_FLOAT},
               {"12pwr", LDI_KIND_FLOAT},
               {"05OST3", LDI_KIND_DIGITAL},
               {"07INT", LDI_KIND_ANALOG16},
               {"99A2R", LDI_KIND_DIGITAL}};
  size_t next = 0;
  size_t allocations = 0;
  for (auto _ : state) {
    LdiGateAddress gate{};
    gate.address = gates[next].address;
    gate.kind = gates[next].kind;
    // Cycles through all five addresses: next runs 0, 1, 2, 3, 4, 0 and so on.
    next = (next + 1) % std::size(gates);
    // The record is built before the counting scope opens, so only allocations made inside LdiMain
    // are counted.
    LdiCall call = test::CallRecord(&workspace, 0, LDI_OP_SINGLE_ADDRESS_PARSER, &gate);
    test::CountingScope counting;
    benchmark::DoNotOptimize(LdiMain(&call));
    allocations += counting.Count().allocations;
  }
  // kAvgIterations divides the total by the iterations, which gives allocations per call.
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_FormatValue(benchmark::State& state) {
  const struct {
    const char* format;
    float value;
  } cases[] = {
      {"04.0", 150.0f}, {"05.1", 50.5f}, {"06.1", -12.35f}, {"05.3", 1.25f}, {"05.2", 2.675f}};
  size_t next = 0;
  size_t allocations = 0;
  char text[8];
  for (auto _ : state) {
    // FormatValue writes its text into the buffer that holds the format, so each iteration first
    // copies the format back in; the longest here, "06.1", asks for 7 bytes, and text has 8.
    std::memcpy(text, cases[next].format, std::strlen(cases[next].format) + 1);
    const float value = cases[next].value;
    next = (next + 1) % std::size(cases);
    test::CountingScope counting;
    benchmark::DoNotOptimize(FormatValue(text, value));
    allocations += counting.Count().allocations;
    // Keeps the compiler from dropping the write into text as unused.
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SingleAddressParser);
BENCHMARK(BM_FormatValue);

}  // namespace
}  // namespace tcudv::bench
