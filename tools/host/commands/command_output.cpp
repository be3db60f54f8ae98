#include "commands/command_output.h"

#include <string_view>

#include "ldi.h"

namespace tcudv::host {

std::string StatusWord(int32_t result, const char* success) {
  switch (result) {
    case LDI_OK:
      return success;
    case LDI_REFUSED:
      return "refused";
    default:
      return "line-failure";
  }
}

OutputRecord ReadRecord(const std::string& gate, const CallOutcome& outcome) {
  OutputRecord record;
  record.time = IsoTime(outcome.when);
  record.gate = gate;
  if (outcome.result == LDI_OK) record.value = outcome.value;
  record.status = StatusWord(outcome.result);
  record.reason = outcome.reason;
  record.milliseconds = outcome.milliseconds;
  return record;
}

OutputRecord BadGateRecord(const ProbeOutcome& probe) {
  OutputRecord record;
  record.time = IsoTime(std::chrono::system_clock::now());
  record.gate = probe.gate.address;
  record.status = "refused";
  record.reason = RefusalReason(probe);
  return record;
}

}  // namespace tcudv::host
