#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "commands/command_output.h"
#include "commands/commands.h"
#include "common/numbers.h"
#include "driver/host_run.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "gates/node_text.h"
#include "gates/parameter_facts.h"
#include "output/output_sink.h"
#include "output/result_words.h"
#include "platform/interrupt.h"
#include "values/value_display.h"
#include "values/value_input.h"

namespace tcudv::host {
namespace {

struct PreparedWrite {
  Gate gate;
  std::string valueText;  // as the user gave it
  ValueRule rule;
  ValueCell cell;
  std::optional<std::string> sent;  // the value as it goes on the line; none for a reset
  std::string roundedNote;          // why sent differs from what was given; empty when not
};

// The decimals come from the workspace, where ColdStart left what the
// initialisation file says; a word gate has none.
ValueRule RuleFor(const DriverSession& session, const Gate& gate) {
  const Parameter* parameter = ParameterAt(gate.param);
  ValueRule rule;
  rule.type = gate.type;
  rule.decimals = gate.type == LDI_TYPE_FLOAT ? session.Decimals(gate.node, gate.param) : 0;
  rule.control = parameter != nullptr && parameter->write == WriteKind::kControl;
  return rule;
}

// What goes on the line for the value in the cell, and a note when that is not the value given.
void DescribeSent(PreparedWrite& write) {
  switch (write.gate.type) {
    case LDI_TYPE_FLOAT: {
      const unsigned decimals = write.rule.decimals;
      const SentFloat sent = SentFloatOf(write.valueText, decimals);
      write.sent = sent.text;
      if (sent.asGiven) return;
      const Parameter* parameter = ParameterAt(write.gate.param);
      write.roundedNote = std::string(parameter != nullptr ? parameter->mnemonic : "the gate") +
                          " of node " + NodeText(write.gate.node) + " has " +
                          std::to_string(decimals) + (decimals == 1 ? " decimal" : " decimals");
      return;
    }
    case LDI_TYPE_WORD:
      write.sent = std::to_string(static_cast<int16_t>(LoadWord(write.cell)));
      return;
    default:
      return;
  }
}

// The value given, as a number a program can read; none for a reset. The
// cell of a float gate holds it already rounded to the gate's decimals.
std::optional<std::string> GivenValue(const PreparedWrite& write) {
  switch (write.gate.type) {
    case LDI_TYPE_FLOAT:
      return FormatFloat(common::ParseFiniteFloat(write.valueText).value_or(LoadFloat(write.cell)));
    case LDI_TYPE_WORD:
      return std::to_string(static_cast<int16_t>(LoadWord(write.cell)));
    default:
      return std::nullopt;
  }
}

// Empty when the gate's parameter takes a write, else why not.
std::string WriteProblem(const Gate& gate) {
  const Parameter* parameter = ParameterAt(gate.param);
  if (parameter != nullptr && parameter->write != WriteKind::kNone) return {};
  return std::string("cannot be written: ") +
         (parameter != nullptr ? parameter->mnemonic : "this parameter") +
         " is read-only ('tcudv gates' lists what can be written)";
}

bool CanBeReadBack(const Gate& gate) {
  const Parameter* parameter = ParameterAt(gate.param);
  return gate.type != LDI_TYPE_BIT && parameter != nullptr && parameter->readable;
}

// Whether the value read back is the one written, to the digits the gate holds.
// The digits compared are those sent, which the gate holds when the write took.
bool SameValue(const PreparedWrite& write, const ValueCell& readBack) {
  if (write.gate.type == LDI_TYPE_WORD) return LoadWord(readBack) == LoadWord(write.cell);
  const unsigned decimals = write.rule.decimals;
  if (!std::isfinite(LoadFloat(readBack))) return false;
  return RoundedDigits(LoadFloat(readBack), decimals) ==
         RoundedDigits(LoadFloat(write.cell), decimals);
}

// Reads the gate back into the record; returns the exit code of the check.
int Verify(DriverSession& session, const PreparedWrite& write, OutputRecord& record,
           std::string& text) {
  if (!CanBeReadBack(write.gate)) {
    record.reason = "not verified: this gate cannot be read back";
    text += ", not verified: this gate cannot be read back";
    return kExitOk;
  }
  const CallOutcome read = ReadGate(session, write.gate);
  record.milliseconds += read.milliseconds;
  record.time = IsoTime(read.when);
  if (read.result != LDI_OK) {
    record.status = "unverified";
    record.reason = "the read-back failed: " + read.reason;
    text += ", but the read-back failed: " + read.reason;
    return kExitRefused;
  }
  record.readBack = read.value;
  const std::string sent = write.sent.value_or(write.valueText);
  if (SameValue(write, read.cell)) {
    record.status = "verified";
    text += ", read back " + read.value + (write.roundedNote.empty() ? "" : ", as sent");
    return kExitOk;
  }
  record.status = "differs";
  record.reason = "read back " + read.value + ", sent " + sent;
  text += ", but read back " + read.value + " (sent " + sent + ")";
  return kExitRefused;
}

// One assignment, its gate probed and its value put into the cell; none when
// either is refused, which is told.
std::optional<PreparedWrite> Prepare(DriverSession& session, const GateAssignment& assignment,
                                     OutputSink& out) {
  ProbeOutcome outcome = ProbeGate(session, assignment.gate);
  if (!outcome.accepted) {
    OutputRecord record = BadGateRecord(outcome);
    record.value = std::nullopt;
    out.Refuse(record, RefusalText(outcome));
    return std::nullopt;
  }
  PreparedWrite write{outcome.gate, assignment.value, RuleFor(session, outcome.gate), {}, {}, {}};
  std::string problem = WriteProblem(write.gate);
  if (problem.empty()) problem = EncodeWriteValue(write.rule, write.valueText, write.cell);
  if (!problem.empty()) {
    out.Refuse(RefusedRecord(write.gate.address, problem),
               write.gate.address + "=" + assignment.value + ": " + problem);
    return std::nullopt;
  }
  DescribeSent(write);
  return write;
}

// Every gate and value is checked before anything is written: a mistake
// on the command line must not leave the controllers half changed.
std::optional<std::vector<PreparedWrite>> PrepareAll(DriverSession& session, const Options& options,
                                                     OutputSink& out) {
  std::vector<PreparedWrite> writes;
  bool sound = true;
  for (const GateAssignment& assignment : options.assignments) {
    std::optional<PreparedWrite> write = Prepare(session, assignment, out);
    if (write) writes.push_back(*write);
    sound = sound && write.has_value();
  }
  if (!sound) return std::nullopt;
  return writes;
}

// One write, read back with --verify, and its record; returns its exit code.
int Write(DriverSession& session, const Options& options, PreparedWrite& write, OutputSink& out) {
  const unsigned digits = write.rule.control ? 1 : 4;
  const CallOutcome call = WriteGate(session, write.gate, write.cell, digits);
  OutputRecord record;
  record.time = IsoTime(call.when);
  record.gate = write.gate.address;
  record.value = GivenValue(write);
  record.sent = write.sent;
  record.status = StatusWord(call.result, "sent");
  record.reason = call.reason;
  record.milliseconds = call.milliseconds;
  std::string text = write.gate.address + " = " + write.valueText + ": ";
  // The protocol acknowledges no write: "sent" is all the tool can know.
  if (call.result != LDI_OK) {
    text += call.reason;
  } else if (write.roundedNote.empty()) {
    text += "sent";
  } else {
    text += "sent as " + *write.sent + " (" + write.roundedNote + ")";
  }
  int code = ExitCodeFor(call.result);
  if (call.result == LDI_OK && options.verify) code = Verify(session, write, record, text);
  out.Emit(record, text);
  return code;
}

}  // namespace

int RunWrite(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun&) {
    OutputSink out(options, RecordKind::kWrite);
    std::optional<std::vector<PreparedWrite>> writes = PrepareAll(session, options, out);
    if (!writes) {
      out.Fault("nothing written");
      return kExitRefused;
    }
    int exitCode = kExitOk;
    size_t done = 0;
    for (PreparedWrite& write : *writes) {
      if (Interrupted()) break;
      ++done;
      exitCode = CombineExitCodes(exitCode, Write(session, options, write, out));
    }
    return ExitCodeAfter(out, exitCode, done, writes->size(), "writes");
  });
}

}  // namespace tcudv::host
