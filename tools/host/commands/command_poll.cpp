#include <chrono>
#include <cstdio>
#include <vector>

#include "commands/command_output.h"
#include "commands/commands.h"
#include "driver/driver_log.h"
#include "driver/host_run.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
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
    if (cursorHidden_) std::printf("%s", kShowCursor);
    std::fflush(stdout);
  }

  // The table and the note below it; false when they do not fit.
  bool Draw(const std::vector<PollRow>& rows, uint32_t round, uint32_t count,
            const std::string& note) {
    const TerminalSize size = SizeOf(stdout).value_or(TerminalSize{80, 24});
    // One column and one row spare: a full last column or row makes the terminal wrap or scroll.
    const size_t width = size.columns > 1 ? size.columns - 1 : 1;
    std::vector<std::string> lines = FitPollTable(rows, round, count, width);
    if (!note.empty() && !lines.empty()) {
      for (const std::string& line : Wrapped(note, width)) lines.push_back(line);
    }
    if (lines.empty() || lines.size() + 1 > size.rows) {
      // What was drawn stays; plain lines go below it.
      drawnLines_ = 0;
      return false;
    }
    if (!cursorHidden_) std::printf("%s", kHideCursor);
    cursorHidden_ = true;
    if (drawnLines_ > 0 && size != drawnSize_) {
      // The terminal may have rewrapped what was drawn: start on a clear screen.
      std::printf("%s", kClearScreen);
    } else if (drawnLines_ > 0) {
      std::printf("%s", CursorUp(drawnLines_).c_str());
    }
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

}  // namespace

int RunPoll(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun& run) {
    std::string driverPort = run.driverPort;
    OutputSink out(options, RecordKind::kPoll);
    std::vector<Gate> gates;
    bool sound = true;
    for (const std::string& address : options.gates) {
      ProbeOutcome outcome = ProbeGate(session, address);
      if (!outcome.accepted) {
        out.Emit(BadGateRecord(outcome), RefusalText(outcome));
        sound = false;
      }
      gates.push_back(outcome.gate);
    }
    if (!sound) return kExitRefused;

    std::vector<PollRow> rows(gates.size());
    for (size_t i = 0; i < gates.size(); ++i) rows[i].gate = gates[i].address;

    // The driver's log lines on the same terminal would tear a table drawn in place.
    const bool onTerminal =
        out.IsText() && IsTerminal(stdout) && !(options.log && IsTerminal(stderr));
    TableScreen screen;
    std::string note;
    int exitCode = kExitOk;
    bool portFailed = false;
    uint32_t rounds = 0;
    using Clock = std::chrono::steady_clock;
    auto draw = [&](uint32_t round) { return screen.Draw(rows, round, options.count, note); };
    for (uint32_t round = 1; options.count == 0 || round <= options.count; ++round) {
      const auto roundStart = Clock::now();
      rounds = round;
      std::string closed;
      if (portFailed) {
        if (note.empty()) {
          note = kReopenNote;
          if (!onTerminal || !draw(round)) out.Note(note);
        }
        closed = Reopen(session, options.port, driverPort);
      }
      // The port is taken as failed when it says so, or when no gate of the
      // round got through; one silent node among answering ones is not the port.
      bool portSaidSo = false;
      bool everyGateFailed = !gates.empty();
      // On a terminal each gate's row changes as soon as its read is done.
      if (onTerminal) draw(round);
      for (size_t i = 0; i < gates.size(); ++i) {
        CallOutcome call;
        if (closed.empty()) {
          call = ReadGate(session, gates[i]);
        } else {
          call.result = LDI_FAILED;
          call.reason = closed;
          call.when = std::chrono::system_clock::now();
        }
        PollRow& row = rows[i];
        if (closed.empty() && !call.nothingSent) {
          row.Count(call.milliseconds, call.result != LDI_OK);
        } else {
          row.CountNotMade();
        }
        row.status = call.result == LDI_OK ? "ok" : call.reason;
        // A failed read may have left another parameter's value in the cell.
        row.value = call.result == LDI_OK ? call.value : "-";
        portSaidSo = portSaidSo || call.portFailed;
        everyGateFailed = everyGateFailed && call.result == LDI_FAILED;
        exitCode = CombineExitCodes(exitCode, ExitCodeFor(call.result));
        // A table that does not fit the terminal gives way to the plain lines.
        if (!onTerminal || !draw(round)) {
          OutputRecord record = ReadRecord(row.gate, call);
          record.round = round;
          out.Emit(record, PlainPollLine(row, round));
        }
        if (Interrupted()) break;
      }
      portFailed = portSaidSo || everyGateFailed;
      if (Interrupted() || round == options.count) break;
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - roundStart);
      if (spent.count() < options.intervalMs) {
        WaitUnlessInterrupted(options.intervalMs - static_cast<uint32_t>(spent.count()));
      }
      if (Interrupted()) break;
    }
    for (const std::string& line : PollSummary(rows, rounds)) out.Note(line);
    return Interrupted() ? InterruptedExitCode() : exitCode;
  });
}

}  // namespace tcudv::host
