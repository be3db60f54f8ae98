// libFuzzer's entry points, the same for every target (fuzz_target.h).
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "fuzz_target.h"
#include "support/fail.h"
#include "support/fixed_log.h"
#include "support/scratch_directory.h"

// Runs once before any input, so every target works inside its own scratch directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tcudv::test::EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tcudv;
  fuzz::FuzzInput in(data, size);
  fuzz::FuzzOne(in);
  // A line the driver logged in a form other than its own turns into a failure, so libFuzzer keeps
  // the input.
  if (const char* fault = test::TakeFixedLogFault()) test::Fail(fault);
  return 0;
}
