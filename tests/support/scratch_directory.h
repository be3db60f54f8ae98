// The temporary directory of a program without a test framework's assertions
// (the fuzzers): a fresh empty directory made the process's current one and
// removed at exit, so that the driver's initialisation file is the program's
// own and nothing else. Where it cannot do its job it fails (fail.h).
#ifndef TCUDVNT_TESTS_SUPPORT_SCRATCH_DIRECTORY_H
#define TCUDVNT_TESTS_SUPPORT_SCRATCH_DIRECTORY_H

#include <cstddef>

namespace tcudv::test {

// Made once; later calls keep the first directory.
void EnterScratchDirectory();

// Writes the bytes as the file of that name in the current directory.
void WriteScratchFile(const char* name, const void* bytes, size_t size);

}  // namespace tcudv::test

#endif
