/*
 * Builds the records the commands emit: a status word from a driver result, and records from one
 * call's outcome or from a refusal; it also ends a command that a signal may have cut short.
 */
#include "commands/command_output.h"

#include <string_view>

#include "ldi.h"
#include "platform/interrupt.h"

namespace tcudv::host {

std::string StatusWord(int32_t result, const char* success) {
  switch (result) {
    case LDI_OK:
      return success;
    case LDI_REFUSED:
      return "refused";
    // Every result other than LDI_OK and LDI_REFUSED counts as a line failure.
    default:
      return "line-failure";
  }
}

OutputRecord ReadRecord(const std::string& gate, const CallOutcome& outcome) {
  OutputRecord record;
  record.time = IsoTime(outcome.when);
  record.gate = gate;
  // Only a successful read keeps its value, so a failed read leaves the record's value unset.
  if (outcome.result == LDI_OK) record.value = outcome.value;
  record.status = StatusWord(outcome.result);
  record.reason = outcome.reason;
  record.milliseconds = outcome.milliseconds;
  return record;
}

OutputRecord RefusedRecord(const std::string& gate, const std::string& reason) {
  OutputRecord record;
  // No call was made, so the record's time is the moment of the refusal.
  record.time = IsoTime(std::chrono::system_clock::now());
  record.gate = gate;
  record.status = "refused";
  record.reason = reason;
  return record;
}

OutputRecord BadGateRecord(const ProbeOutcome& probe) {
  return RefusedRecord(probe.gate.address, RefusalReason(probe));
}

int ExitCodeAfter(OutputSink& out, int exitCode, size_t done, size_t total, const char* items) {
  if (!Interrupted()) return exitCode;
  out.Note("interrupted after " + std::to_string(done) + " of " + std::to_string(total) + " " +
           items);
  return InterruptedExitCode();
}

}  // namespace tcudv::host
