#include <cmath>
#include <cstdio>
#include <vector>

#include "command_output.h"
#include "commands.h"
#include "gate_calls.h"
#include "gate_probe.h"
#include "host_run.h"
#include "init_file.h"
#include "interrupt.h"
#include "output_sink.h"
#include "parameter_facts.h"
#include "result_words.h"
#include "value_display.h"
#include "value_input.h"

namespace tcudv::host {
namespace {

struct PreparedWrite {
  Gate gate;
  std::string valueText;  // as the user gave it
  ValueRule rule;
  ValueCell cell;
};

ValueRule RuleFor(const Gate& gate, const std::string& initFile) {
  const Parameter* parameter = ParameterAt(gate.param);
  ValueRule rule;
  rule.type = gate.type;
  // A word gate has no decimals: the driver makes one only of a parameter without them.
  rule.decimals = gate.type == LDI_TYPE_FLOAT ? DecimalsOf(initFile, gate.node, gate.param) : 0;
  rule.control = parameter != nullptr && parameter->control;
  return rule;
}

// The value that went into the cell, as a number a program can read; none for a reset.
std::optional<std::string> SentValue(const PreparedWrite& write) {
  switch (write.gate.type) {
    case LDI_TYPE_FLOAT:
      return FormatFloat(LoadFloat(write.cell));
    case LDI_TYPE_WORD:
      return std::to_string(static_cast<int16_t>(LoadWord(write.cell)));
    default:
      return std::nullopt;
  }
}

bool CanBeReadBack(const Gate& gate) {
  const Parameter* parameter = ParameterAt(gate.param);
  return gate.type != LDI_TYPE_BIT && parameter != nullptr && parameter->readable;
}

// Whether the value read back is the one written, to the digits the gate holds.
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
  if (SameValue(write, read.cell)) {
    record.status = "verified";
    text += ", read back " + read.value;
    return kExitOk;
  }
  record.status = "differs";
  record.reason = "read back " + read.value + ", written " + write.valueText;
  text += ", but read back " + read.value + " (written " + write.valueText + ")";
  return kExitRefused;
}

}  // namespace

int RunWrite(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun& run) {
    OutputSink out(options, RecordKind::kWrite);
    // Every gate and value is checked before anything is written: a mistake
    // on the command line must not leave the controllers half changed.
    std::vector<PreparedWrite> writes;
    bool sound = true;
    for (const GateAssignment& assignment : options.assignments) {
      ProbeOutcome outcome = ProbeGate(session, assignment.gate);
      if (!outcome.accepted) {
        OutputRecord record = BadGateRecord(outcome);
        record.value = std::nullopt;
        out.Emit(record, RefusalText(outcome));
        sound = false;
        continue;
      }
      PreparedWrite write{outcome.gate, assignment.value, RuleFor(outcome.gate, run.initFile), {}};
      const std::string problem = EncodeWriteValue(write.rule, write.valueText, write.cell);
      if (!problem.empty()) {
        OutputRecord record;
        record.time = IsoTime(std::chrono::system_clock::now());
        record.gate = assignment.gate;
        record.status = "refused";
        record.reason = problem;
        out.Emit(record, assignment.gate + "=" + assignment.value + ": " + problem);
        sound = false;
        continue;
      }
      writes.push_back(write);
    }
    if (!sound) {
      out.Note("nothing written");
      return kExitRefused;
    }

    int exitCode = kExitOk;
    size_t done = 0;
    for (PreparedWrite& write : writes) {
      if (Interrupted()) break;
      ++done;
      const unsigned digits = write.rule.control ? 1 : 4;
      const CallOutcome call = WriteGate(session, write.gate, write.cell, digits);
      OutputRecord record;
      record.time = IsoTime(call.when);
      record.gate = write.gate.address;
      record.value = SentValue(write);
      record.status = StatusWord(call.result, "sent");
      record.reason = call.reason;
      record.milliseconds = call.milliseconds;
      std::string text = write.gate.address + " = " + write.valueText + ": ";
      // The protocol acknowledges no write: "sent" is all the tool can know.
      text += call.result == LDI_OK ? "sent" : call.reason;
      int code = ExitCodeFor(call.result);
      if (call.result == LDI_OK && options.verify) code = Verify(session, write, record, text);
      out.Emit(record, text);
      exitCode = CombineExitCodes(exitCode, code);
    }
    if (Interrupted()) {
      out.Note("interrupted after " + std::to_string(done) + " of " +
               std::to_string(writes.size()) + " writes");
      return kExitInterrupted;
    }
    return exitCode;
  });
}

}  // namespace tcudv::host
