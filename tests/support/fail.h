// How a program without a test framework's assertions fails a check: it says
// what failed and aborts. libFuzzer keeps the input that made a fuzzer abort
// as a crash.
#ifndef TCUDVNT_TESTS_SUPPORT_FAIL_H
#define TCUDVNT_TESTS_SUPPORT_FAIL_H

#include <cstdio>
#include <cstdlib>

namespace tcudv::test {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace tcudv::test

#endif
