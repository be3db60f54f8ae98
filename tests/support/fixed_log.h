// A host log that allocates nothing: the last lines of the calling thread,
// formatted into fixed buffers, each checked for the driver's form. For the
// no-allocation test, the soak and the fuzzers; the other tests capture
// every line (log_capture.h).
#ifndef TCUDVNT_TESTS_SUPPORT_FIXED_LOG_H
#define TCUDVNT_TESTS_SUPPORT_FIXED_LOG_H

#include <cstddef>
#include <string>

namespace tcudv::test {

// Lines logged on this thread since the last call.
size_t TakeFixedLogCount();
// The last line logged on this thread.
const char* LastFixedLogLine();
// The last lines logged on this thread, oldest first, one per line (for reports).
std::string RecentFixedLogLines();
// What was wrong with the first line logged on this thread since the last
// call that was not in the driver's form (level 8 or 32, "LDIYY> " first, no
// line feed last); nullptr when every line was.
const char* TakeFixedLogFault();

}  // namespace tcudv::test

#endif
