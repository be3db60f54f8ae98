// What each fuzz target defines: the run of one input. libFuzzer's entry
// points are fuzz_entry.cpp's, the same for every target: it runs in a scratch
// directory of its own, and every line the driver logs must have the driver's
// form. A target fails a check with test::Fail, so that libFuzzer keeps the
// input as a crash.
#ifndef TCUDVNT_FUZZ_TARGET_H
#define TCUDVNT_FUZZ_TARGET_H

#include "fuzz_input.h"

namespace tcudv::fuzz {

void FuzzOne(FuzzInput& in);

}  // namespace tcudv::fuzz

#endif
