// The local time as serial tools' logs show it: "2026-12-11 13:08:57.123".
#ifndef TCUDV_COMMON_LOCAL_TIME_H
#define TCUDV_COMMON_LOCAL_TIME_H

#include <chrono>
#include <string>

namespace tcudv::common {

std::string LocalTimeText(std::chrono::system_clock::time_point when);

}  // namespace tcudv::common

#endif
