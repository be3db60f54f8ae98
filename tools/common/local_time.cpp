/*
 * Formats a system_clock time as the local date and time to the second, followed by a dot and
 * three digits of milliseconds.
 */
#include "common/local_time.h"

#include <cstdio>
#include <ctime>

namespace tcudv::common {

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  // to_time_t drops the fraction of a second, so the milliseconds come from the time point itself.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  char text[48];
  // length limits the copy to what strftime wrote, which is 0 if the stamp did not fit.
  std::snprintf(text, sizeof text, "%.*s.%03d", static_cast<int>(length), stamp,
                static_cast<int>(millis));
  return text;
}

}  // namespace tcudv::common
