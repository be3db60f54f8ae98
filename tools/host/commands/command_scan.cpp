#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "commands/command_output.h"
#include "commands/commands.h"
#include "driver/host_run.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "gates/node_text.h"
#include "output/output_sink.h"
#include "output/progress_bar.h"
#include "output/result_words.h"
#include "output/terminal.h"
#include "platform/interrupt.h"

namespace tcudv::host {
namespace {

constexpr size_t kBarWidth = 40;
constexpr size_t kNarrowestBar = 10;

// The progress bar lives on stderr's last line; results go to stdout above it.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown), start_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() { Clear(); }

  void Show(size_t done, size_t total, unsigned node) {
    if (!shown_) return;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    const std::string line =
        FittedLine(done, total, "  node " + NodeText(node), TimeLeft(spent.count(), done, total));
    std::fprintf(stderr, "\r%s%s", line.c_str(), kClearToEnd);
    std::fflush(stderr);
    visible_ = true;
  }

  // The bar as wide as the terminal leaves room for, at most 40 cells; the
  // time left, then the node, dropped when even a narrow bar leaves no room.
  // One line always: a wrapped line would leave a copy behind at each redraw.
  static std::string FittedLine(size_t done, size_t total, const std::string& node,
                                const std::string& left) {
    const TerminalSize size = SizeOf(stderr).value_or(TerminalSize{80, 24});
    const size_t width = size.columns > 1 ? size.columns - 1 : 1;
    const size_t bare = ProgressBar(done, total, 0).size();
    for (const std::string& tail : {node + left, node, std::string()}) {
      if (bare + kNarrowestBar + tail.size() > width) continue;
      const size_t bar = std::min(kBarWidth, width - bare - tail.size());
      return ProgressBar(done, total, bar) + tail;
    }
    return ProgressBar(done, total, 0).substr(0, width);
  }

  void Clear() {
    if (!visible_) return;
    std::fprintf(stderr, "\r%s", kClearLine);
    std::fflush(stderr);
    visible_ = false;
  }

 private:
  bool shown_;
  bool visible_ = false;
  std::chrono::steady_clock::time_point start_;
};

std::string NodeList(const std::set<unsigned>& nodes) {
  std::string list;
  for (unsigned node : nodes) list += " " + NodeText(node);
  return list;
}

// The nodes whose frames late answers followed. Heard before a read's first
// frame, an answer follows the frames of the node scanned before; heard after
// a frame of the read, it may be the read's own node's.
class LateNodes {
 public:
  void Take(unsigned node, const LateLines& late) {
    if (late.beforeFirstFrame && previous_ != 0) nodes_.insert(previous_);
    if (late.afterAFrame) nodes_.insert(node);
    previous_ = node;
  }
  const std::set<unsigned>& Nodes() const { return nodes_; }

 private:
  unsigned previous_ = 0;
  std::set<unsigned> nodes_;
};

// The nodes that answer, those whose answers came late, and how far an
// interrupted scan came; returns the exit code.
int Summary(OutputSink& out, const std::set<unsigned>& found, const std::set<unsigned>& late,
            size_t scanned, size_t total) {
  out.Note(std::to_string(found.size()) + " of " + std::to_string(scanned) + " nodes answer" +
           (found.empty() ? "" : ":") + NodeList(found));
  if (!late.empty()) out.Note("nodes that answered late:" + NodeList(late));
  if (scanned < total) {
    out.Note("scan interrupted after " + std::to_string(scanned) + " of " + std::to_string(total) +
             " nodes");
    return InterruptedExitCode();
  }
  return found.empty() ? kExitLineFailure : kExitOk;
}

}  // namespace

int RunScan(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun&) {
    OutputSink out(options, RecordKind::kScan);
    ProgressLine progress(IsTerminal(stderr));
    std::set<unsigned> found;
    LateNodes late;
    size_t scanned = 0;
    for (unsigned node : options.nodes) {
      if (Interrupted()) break;
      progress.Show(scanned, options.nodes.size(), node);
      ProbeOutcome outcome = ProbeGate(session, NodeText(node) + "TMP");
      if (!outcome.accepted) {
        progress.Clear();
        out.Emit(BadGateRecord(outcome), RefusalText(outcome));
        return kExitRefused;
      }
      const CallOutcome call = ReadGate(session, outcome.gate);
      late.Take(node, call.late);
      ++scanned;
      // A refusal still came from a controller that answered; silence is a line failure.
      const bool answers = call.result != LDI_FAILED;
      if (answers) found.insert(node);
      if (!answers && out.IsText()) continue;
      progress.Clear();
      const std::string& gate = outcome.gate.address;
      out.Emit(ReadRecord(gate, call),
               "node " + NodeText(node) + " answers: " + gate +
                   (call.result == LDI_OK ? " = " + call.value : ": " + call.reason));
    }
    progress.Clear();
    return Summary(out, found, late.Nodes(), scanned, options.nodes.size());
  });
}

}  // namespace tcudv::host
