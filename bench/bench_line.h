// The benchmarks' line: tcudv-sim on a pseudo-terminal with controller 1 (which
// leaves PWR unanswered) and a silent node 5, and a driver instance started on
// it with IFG = 0, in a scratch directory.
#ifndef TCUDVNT_BENCH_BENCH_LINE_H
#define TCUDVNT_BENCH_BENCH_LINE_H

#include <cstdint>
#include <string>

#include "base/workspace.h"
#include "ldi.h"

namespace tcudv::bench {

class BenchLine {
 public:
  // Starts the simulator and the driver once; false with `error` set when either fails.
  static BenchLine* Get(std::string& error);

  int32_t Call(uint32_t operation, void* record);
  void SetGap(uint16_t milliseconds) { workspace.frameGap = milliseconds; }
  // The last frame the driver sent and the last reply line it took, as NUL-terminated texts.
  const char* LastFrame() const { return workspace.requestBuffer; }
  const char* LastReply() const { return workspace.replyBuffer; }

 private:
  BenchLine() = default;
  bool Start(std::string& error);

  Workspace workspace{};
};

}  // namespace tcudv::bench

#endif
