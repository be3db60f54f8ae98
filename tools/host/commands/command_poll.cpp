#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "commands/command_output.h"
#include "commands/commands.h"
#include "driver/driver_log.h"
#include "driver/host_run.h"
#include "driver/timeout_advice.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "gates/parameter_facts.h"
#include "output/output_sink.h"
#include "output/poll_table.h"
#include "output/result_words.h"
#include "output/terminal.h"
#include "platform/interrupt.h"
#include "ports/port_path.h"

namespace tcudv::host {
namespace {

// Draws the table over the one drawn before it, in the terminal's size of
// the moment; a table that does not fit is not drawn, and the caller prints
// plain lines instead.
class TableScreen {
 public:
  ~TableScreen() {
    if (cursorHidden_) {
      std::printf("%s", kShowCursor);
      WriteAtAbruptExit(nullptr);
    }
    std::fflush(stdout);
  }

  // The table and the notes below it; false when they do not fit.
  bool Draw(const std::vector<PollRow>& rows, uint32_t round, uint32_t count,
            const std::vector<std::string>& notes) {
    const TerminalSize size = SizeOf(stdout).value_or(TerminalSize{80, 24});
    // One column and one row spare: a full last column or row makes the terminal wrap or scroll.
    const size_t width = size.columns > 1 ? size.columns - 1 : 1;
    std::vector<std::string> lines = FitPollTable(rows, round, count, width);
    for (const std::string& note : notes) {
      if (note.empty() || lines.empty()) continue;
      for (const std::string& line : Wrapped(note, width)) lines.push_back(line);
    }
    if (lines.empty() || lines.size() + 1 > size.rows) {
      // What was drawn stays; plain lines go below it, until a table fits
      // again, on a cleared screen.
      drawnLines_ = 0;
      clearFirst_ = true;
      return false;
    }
    if (!cursorHidden_) {
      std::printf("%s", kHideCursor);
      // A second Ctrl-C ends the tool at once, past this destructor.
      WriteAtAbruptExit(kShowCursor);
    }
    cursorHidden_ = true;
    if (clearFirst_ || (drawnLines_ > 0 && size != drawnSize_)) {
      // The terminal may have rewrapped what was drawn: start on a clear screen.
      std::printf("%s", kClearScreen);
    } else if (drawnLines_ > 0) {
      // From the first column: the terminal may have echoed ^C where the cursor stood.
      std::printf("\r%s", CursorUp(drawnLines_).c_str());
    }
    clearFirst_ = false;
    for (const std::string& line : lines) std::printf("%s%s\n", kClearLine, line.c_str());
    // Lines of a longer table drawn before.
    std::printf("%s", kClearToEndOfScreen);
    drawnLines_ = lines.size();
    drawnSize_ = size;
    std::fflush(stdout);
    return true;
  }

 private:
  size_t drawnLines_ = 0;
  TerminalSize drawnSize_;
  bool cursorHidden_ = false;
  bool clearFirst_ = false;  // plain lines were printed since the last table
};

constexpr const char* kReopenNote =
    "no gate got through, or the port failed: the port is closed and opened again before each "
    "round that follows such a round";

// After a round in which the port failed, the port is closed and opened again, so that a line
// that comes back (an adapter plugged in again, a simulator restarted under
// the same link) is used again. A long path was resolved to a device name
// once: what comes back may have another name now, and the driver is moved
// to it. Empty when the port is open, else why not.
std::string Reopen(DriverSession& session, const std::string& port, std::string& driverPort) {
  session.CloseCom();
  DriverLogCapture capture;
  const DriverPort now = PreparePort(port);
  if (!now.name.empty() && !now.holder && now.name != driverPort) {
    if (session.ChangePort(now.name) == LDI_OK) {
      driverPort = now.name;
      return {};
    }
  } else if (session.ReOpenCom() == LDI_OK) {
    return {};
  }
  return "the port cannot be opened again: " + WhyPortDoesNotOpen(port);
}

// Empty when the gate's parameter can be read, else why not.
std::string ReadProblem(const Gate& gate) {
  const Parameter* parameter = ParameterAt(gate.param);
  if (parameter != nullptr && parameter->readable && gate.type != LDI_TYPE_BIT) return {};
  return std::string("cannot be read: ") +
         (parameter != nullptr ? parameter->mnemonic : "this parameter") +
         " is only written ('tcudv gates' lists what can be read)";
}

// The poll's gates in their order; none when the driver refuses one or one
// cannot be read, each refusal told: a poll of it would only count failures.
std::optional<std::vector<Gate>> ProbePollGates(DriverSession& session, const Options& options,
                                                OutputSink& out) {
  std::vector<Gate> gates;
  bool sound = true;
  for (const std::string& address : options.gates) {
    ProbeOutcome outcome = ProbeGate(session, address);
    if (!outcome.accepted) {
      out.Refuse(BadGateRecord(outcome), RefusalText(outcome));
      sound = false;
    } else if (const std::string problem = ReadProblem(outcome.gate); !problem.empty()) {
      out.Refuse(RefusedRecord(outcome.gate.address, problem),
                 outcome.gate.address + ": " + problem);
      sound = false;
    }
    gates.push_back(outcome.gate);
  }
  if (!sound) return std::nullopt;
  return gates;
}

// A read that was not made because the port could not be opened again.
CallOutcome NotMade(const std::string& closed) {
  CallOutcome call;
  call.result = LDI_FAILED;
  call.reason = closed;
  call.when = std::chrono::system_clock::now();
  return call;
}

// A gate's row after its read of this round.
void Tally(PollRow& row, const CallOutcome& call, bool made) {
  if (made && !call.nothingSent) {
    row.Count(call.milliseconds, call.result != LDI_OK);
  } else {
    row.CountNotMade();
  }
  row.status = call.result == LDI_OK ? "ok" : call.reason;
  // A failed read may have left another parameter's value in the cell.
  row.value = call.result == LDI_OK ? call.value : "-";
}

// The rounds of a poll: every gate read once a round, a round every interval.
class Poller {
 public:
  Poller(DriverSession& session, const Options& options, OutputSink& out, std::vector<Gate> gates,
         std::string driverPort)
      : session_(session),
        options_(options),
        out_(out),
        gates_(std::move(gates)),
        rows_(gates_.size()),
        driverPort_(std::move(driverPort)),
        // The driver's log lines on the same terminal would tear a table drawn in place.
        onTerminal_(out.IsText() && IsTerminal(stdout) && !(options.log && IsTerminal(stderr))) {
    for (size_t i = 0; i < gates_.size(); ++i) rows_[i].gate = gates_[i].address;
  }

  int Run() {
    uint32_t rounds = 0;
    for (uint32_t round = 1; options_.count == 0 || round <= options_.count; ++round) {
      const auto roundStart = Clock::now();
      rounds = round;
      RunRound(round);
      if (Interrupted() || round == options_.count) break;
      WaitForNextRound(roundStart);
      if (Interrupted()) break;
    }
    // Drawn once more, so that a ^C the terminal echoed below the table is wiped before the
    // summary.
    if (onTerminal_) Draw(rounds);
    for (const std::string& line : PollSummary(rows_, rounds)) out_.Note(line);
    return Interrupted() ? InterruptedExitCode() : exitCode_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool Draw(uint32_t round) { return screen_.Draw(rows_, round, options_.count, {note_, advice_}); }

  void RunRound(uint32_t round) {
    const std::string closed = portFailed_ ? ReopenPort(round) : std::string();
    // The port is taken as failed when it says so, or when no gate of the
    // round got through; one silent node among answering ones is not the port.
    bool portSaidSo = false;
    bool everyGateFailed = !gates_.empty();
    // On a terminal each gate's row changes as soon as its read is done.
    if (onTerminal_) Draw(round);
    for (size_t i = 0; i < gates_.size(); ++i) {
      const CallOutcome call = closed.empty() ? ReadGate(session_, gates_[i]) : NotMade(closed);
      Tally(rows_[i], call, closed.empty());
      portSaidSo = portSaidSo || call.portFailed;
      everyGateFailed = everyGateFailed && call.result == LDI_FAILED;
      exitCode_ = CombineExitCodes(exitCode_, ExitCodeFor(call.result));
      Show(round, rows_[i], call);
      TellAdvice(round);
      if (Interrupted()) break;
    }
    portFailed_ = portSaidSo || everyGateFailed;
  }

  // The note, told once, then the port opened again; empty when it is open, else why not.
  std::string ReopenPort(uint32_t round) {
    if (note_.empty()) {
      note_ = kReopenNote;
      if (!onTerminal_ || !Draw(round)) out_.Note(note_);
    }
    return Reopen(session_, options_.port, driverPort_);
  }

  // The time-out to try, sized from the lateness the driver has measured so
  // far: below the table while it polls, or a line whenever it changes.
  void TellAdvice(uint32_t round) {
    const std::string advice = TimeoutAdvice(LateRepliesHeard(), session_.ReplyTimeoutMs());
    if (advice == advice_) return;
    advice_ = advice;
    if (!onTerminal_ || !Draw(round)) out_.Note(advice_);
  }

  // A table that does not fit the terminal gives way to the plain lines.
  void Show(uint32_t round, const PollRow& row, const CallOutcome& call) {
    if (onTerminal_ && Draw(round)) return;
    OutputRecord record = ReadRecord(row.gate, call);
    record.round = round;
    out_.Emit(record, PlainPollLine(row, round));
  }

  void WaitForNextRound(Clock::time_point roundStart) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - roundStart);
    if (spent.count() < options_.intervalMs) {
      WaitUnlessInterrupted(options_.intervalMs - static_cast<uint32_t>(spent.count()));
    }
  }

  DriverSession& session_;
  const Options& options_;
  OutputSink& out_;
  const std::vector<Gate> gates_;
  std::vector<PollRow> rows_;
  std::string driverPort_;
  const bool onTerminal_;
  TableScreen screen_;
  std::string note_;
  std::string advice_;
  int exitCode_ = kExitOk;
  bool portFailed_ = false;
};

}  // namespace

int RunPoll(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun& run) {
    OutputSink out(options, RecordKind::kPoll);
    std::optional<std::vector<Gate>> gates = ProbePollGates(session, options, out);
    if (!gates) {
      out.Fault("nothing polled");
      return kExitRefused;
    }
    return Poller(session, options, out, std::move(*gates), run.driverPort).Run();
  });
}

}  // namespace tcudv::host
