/*
 * Builds the scan's text progress bar and estimates the time left from the average time each
 * finished item took.
 */
#include "output/progress_bar.h"

#include <algorithm>

namespace tcudv::host {

std::string ProgressBar(size_t done, size_t total, size_t width) {
  done = std::min(done, total);
  // A total of 0 shows a full bar; otherwise filled cells round down: 45 of 99 in 20 cells gives
  // 900 / 99 = 9.
  const size_t filled = total == 0 ? width : done * width / total;
  const std::string count = std::to_string(done) + "/" + std::to_string(total);
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]  " + count;
}

std::string TimeLeft(int64_t spentMs, size_t done, size_t total) {
  if (done == 0 || done >= total || spentMs < 0) return {};
  // Scales the time spent by items left over items done: 9000 ms for 45 of 99 gives 9000 * 54 / 45
  // = 10800 ms, rounded up to 11 s.
  const int64_t leftMs = spentMs * static_cast<int64_t>(total - done) / static_cast<int64_t>(done);
  const int64_t seconds = (leftMs + 999) / 1000;
  if (seconds < 60) return "  about " + std::to_string(seconds) + " s left";
  return "  about " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) +
         " s left";
}

}  // namespace tcudv::host
