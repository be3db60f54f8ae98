/*
 * Stands in for marvex_err: each line logged on a thread goes into a ring of 64 lines of up to 511
 * characters. The first line of wrong form is kept as a fault until taken. The count and the fault
 * are read and reset by the Take functions; the other readers do not reset anything.
 */
#include "support/fixed_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tcudv::test {
namespace {

constexpr size_t kKept = 64;
constexpr size_t kLineSize = 512;

thread_local char lines[kKept][kLineSize];
thread_local size_t written = 0;  // lines ever logged on this thread
thread_local size_t sinceTaken = 0;
thread_local const char* fault = nullptr;

// `length` is vsnprintf's: the whole line's, which may be longer than was kept.
const char* FormFault(int level, const char* line, int length) {
  if (level != 8 && level != 32) return "log level is neither 8 nor 32";
  if (length < 0) return "log line cannot be formatted";
  if (std::strncmp(line, "LDIYY> ", 7) != 0) return "log line does not begin with LDIYY>";
  // Checked only when the whole line was kept; a cut-off line's last kept character is not its
  // end.
  if (length > 0 && static_cast<size_t>(length) < kLineSize && line[length - 1] == '\n') {
    return "log line ends with a line feed";
  }
  return nullptr;
}

}  // namespace

size_t TakeFixedLogCount() {
  const size_t count = sinceTaken;
  sinceTaken = 0;
  return count;
}

const char* LastFixedLogLine() {
  // The newest line sits at (written - 1) % 64; after 65 lines that is slot 0.
  return written == 0 ? "" : lines[(written - 1) % kKept];
}

std::string RecentFixedLogLines() {
  std::string text;
  // Only the last 64 lines are still held, oldest first.
  for (size_t i = written > kKept ? written - kKept : 0; i < written; ++i) {
    text += lines[i % kKept];
    text += '\n';
  }
  return text;
}

const char* TakeFixedLogFault() {
  const char* taken = fault;
  fault = nullptr;
  return taken;
}

}  // namespace tcudv::test

extern "C" int marvex_err(int level, const char* format, ...) {
  using namespace tcudv::test;
  char* line = lines[written % kKept];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, kLineSize, format, args);
  va_end(args);
  // A line that cannot be formatted is stored empty.
  if (length < 0) line[0] = '\0';
  ++written;
  ++sinceTaken;
  // Only the first fault stays until TakeFixedLogFault clears it; later ones are dropped.
  if (fault == nullptr) fault = FormFault(level, line, length);
  return 0;
}
