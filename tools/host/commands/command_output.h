// The pieces every command's records share: the status word of a driver
// result and a record made from one call's outcome.
#ifndef TCUDV_HOST_COMMAND_OUTPUT_H
#define TCUDV_HOST_COMMAND_OUTPUT_H

#include <cstdint>
#include <string>

#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "output/output_record.h"

namespace tcudv::host {

// "ok" (or success, as "sent" for a write), "refused", "line-failure".
std::string StatusWord(int32_t result, const char* success = "ok");

// A read's record: the value when there is one, the status and the reason.
OutputRecord ReadRecord(const std::string& gate, const CallOutcome& outcome);

// A gate the driver's address parser refused, before any call on the line.
OutputRecord BadGateRecord(const ProbeOutcome& probe);

}  // namespace tcudv::host

#endif
