#include "support/scratch_directory.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/fail.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

std::string scratch;

void RemoveScratch() {
  std::error_code ignored;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void EnterScratchDirectory() {
  if (!scratch.empty()) return;
  // In memory where there is such a place: a disk file cut and written again
  // per input can cost a disk wait each time.
  scratch = MakeTempDirectory("scratch", "/dev/shm");
  if (scratch.empty()) scratch = MakeTempDirectory("scratch");
  if (scratch.empty()) Fail("no scratch directory");
  if (chdir(scratch.c_str()) != 0) Fail("cannot enter the scratch directory");
  std::atexit(RemoveScratch);
}

void WriteScratchFile(const char* name, const void* bytes, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) Fail("cannot write a scratch file");
  const bool whole = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  if (std::fclose(file) != 0 || !whole) Fail("short scratch file");
}

}  // namespace tcudv::test
