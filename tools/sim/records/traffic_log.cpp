/*
 * Appends time-stamped human-readable lines to a file, or to stderr when no path is given, and
 * flushes each line.
 */
#include "sim/records/traffic_log.h"

#include <chrono>

#include "common/local_time.h"

namespace tcudv::sim {

TrafficLog::~TrafficLog() {
  // Only closes a file it opened itself, so stderr stays open.
  if (ownsFile_) std::fclose(out_);
}

bool TrafficLog::Open(const std::string& path) {
  if (path.empty()) {
    out_ = stderr;
    return true;
  }
  out_ = std::fopen(path.c_str(), "a");
  ownsFile_ = out_ != nullptr;
  return out_ != nullptr;
}

void TrafficLog::Write(std::string_view text) {
  if (out_ == nullptr) return;
  const std::string stamp = common::LocalTimeText(std::chrono::system_clock::now());
  std::fprintf(out_, "%s %.*s\n", stamp.c_str(), static_cast<int>(text.size()), text.data());
  std::fflush(out_);
}

}  // namespace tcudv::sim
