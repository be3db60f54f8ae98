// timing: how late each node answers, and the time-out and gap that read them
// all, safely and fastest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/reply_timing.h"
#include "driver/host_run.h"
#include "driver/timeout_advice.h"
#include "driver/wire_trace.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "gates/node_text.h"
#include "output/result_words.h"
#include "platform/interrupt.h"

namespace tcudv::host {
namespace {

struct TimedNode {
  Gate gate;
  ReplyFigures figures;
};

// Reads the gate `reads` times; the reply times of every line read, none when it never answered.
std::vector<uint32_t> TimeReads(DriverSession& session, const Gate& gate, uint32_t reads) {
  std::vector<uint32_t> times;
  TakeTraceEvents();
  for (uint32_t i = 0; i < reads && !Interrupted(); ++i) {
    const CallOutcome call = ReadGate(session, gate);
    const std::vector<uint32_t> read = ReplyTimes(TakeTraceEvents());
    times.insert(times.end(), read.begin(), read.end());
    // A node that answers nothing at the first read is not read again.
    if (i == 0 && read.empty() && call.result == LDI_FAILED) break;
  }
  return times;
}

std::string FiguresText(const ReplyFigures& f) {
  return std::to_string(f.minMs) + " / " + std::to_string(f.medianMs) + " / " +
         std::to_string(f.maxMs) + " ms after the frame (min / median / max of " +
         std::to_string(f.count) + ")";
}

// The nodes' reads again at the advised time-out: how many were read, and the
// ms they took together.
struct Check {
  uint32_t reads = 0;
  uint32_t good = 0;
  int64_t ms = 0;
};

Check CheckReads(DriverSession& session, const std::vector<TimedNode>& nodes) {
  Check check;
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t i = 0; i < kCheckReads; ++i) {
    for (const TimedNode& node : nodes) {
      if (Interrupted()) break;
      ++check.reads;
      if (ReadGate(session, node.gate).result == LDI_OK) ++check.good;
    }
  }
  check.ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count();
  TakeTraceEvents();
  return check;
}

int Advise(DriverSession& session, const PortRun& run, const std::vector<TimedNode>& nodes,
           uint32_t slowestMs, uint16_t gapMs) {
  // The slowest reply is the figure, as the driver's is for any other advice.
  const uint32_t timeout = AdvisedTimeoutMs(slowestMs, 0);
  const std::string settings =
      "--timeout " + std::to_string(timeout) + " --gap " + std::to_string(gapMs);
  std::printf("advice: %s (the slowest reply, %u ms, and a quarter of it more, at least 15 ms)\n",
              settings.c_str(), static_cast<unsigned>(slowestMs));
  if (session.ChangeTimeout(run.driverPort, timeout) != LDI_OK) {
    std::fprintf(stderr, "tcudv: the port did not open again with a %u ms time-out\n",
                 static_cast<unsigned>(timeout));
    return kExitLineFailure;
  }
  const Check check = CheckReads(session, nodes);
  if (check.reads == 0) return InterruptedExitCode();
  const double perRead = static_cast<double>(check.ms) / check.reads;
  std::printf("checked: %u of %u reads at %s, %.0f ms a read: %.1f gates a second\n",
              static_cast<unsigned>(check.good), static_cast<unsigned>(check.reads),
              settings.c_str(), perRead, perRead > 0 ? 1000.0 / perRead : 0.0);
  if (Interrupted()) return InterruptedExitCode();
  if (check.good == check.reads) return kExitOk;
  std::printf("some reads failed at these settings: the line is not steady%s\n",
              gapMs == 0 ? ", or the controllers need a gap (try --gap 100)" : "");
  return kExitLineFailure;
}

}  // namespace

int RunTiming(const Options& options) {
  Options timed = options;
  if (!timed.timeoutMs) timed.timeoutMs = kTimingTimeoutMs;
  // No gap but the line's own rules: what the check then reads is the fastest there is.
  if (!timed.gapMs) timed.gapMs = 0;
  return RunOnPort(timed, [&](DriverSession& session, const PortRun& run) {
    KeepTraceEvents();
    std::printf("timing: TMP of each node read %u times, with a %u ms time-out and a %u ms gap\n",
                static_cast<unsigned>(kTimedReads), static_cast<unsigned>(*timed.timeoutMs),
                static_cast<unsigned>(*timed.gapMs));
    std::fflush(stdout);
    std::vector<TimedNode> nodes;
    uint32_t slowest = 0;
    size_t silent = 0;
    for (unsigned node : timed.nodes) {
      if (Interrupted()) break;
      const ProbeOutcome outcome = ProbeGate(session, NodeText(node) + "TMP");
      if (!outcome.accepted) {
        std::fprintf(stderr, "tcudv: %s\n", RefusalText(outcome).c_str());
        return kExitRefused;
      }
      const std::optional<ReplyFigures> figures =
          FiguresOf(TimeReads(session, outcome.gate, kTimedReads));
      if (!figures) {
        ++silent;
        continue;
      }
      std::printf("node %s: replies %s\n", NodeText(node).c_str(), FiguresText(*figures).c_str());
      std::fflush(stdout);
      nodes.push_back({outcome.gate, *figures});
      slowest = std::max(slowest, figures->maxMs);
    }
    if (Interrupted()) return InterruptedExitCode();
    if (silent != 0) {
      std::printf("%zu of %zu nodes did not answer within %u ms\n", silent, timed.nodes.size(),
                  static_cast<unsigned>(*timed.timeoutMs));
    }
    if (nodes.empty()) return kExitLineFailure;
    return Advise(session, run, nodes, slowest, *timed.gapMs);
  });
}

}  // namespace tcudv::host
