// The pieces the commands' records share: the status word of a driver result,
// a record made from one call's outcome or a refusal, and the end of a command
// over several gates.
#ifndef TCUDV_HOST_COMMAND_OUTPUT_H
#define TCUDV_HOST_COMMAND_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "output/output_record.h"
#include "output/output_sink.h"

namespace tcudv::host {

// "ok" (or success, as "sent" for a write), "refused", "line-failure".
std::string StatusWord(int32_t result, const char* success = "ok");

// A read's record: the value when there is one, the status and the reason.
OutputRecord ReadRecord(const std::string& gate, const CallOutcome& outcome);

// A gate (or its value) refused before any call on the line, and why.
OutputRecord RefusedRecord(const std::string& gate, const std::string& reason);
// A gate the driver's address parser refused, before any call on the line.
OutputRecord BadGateRecord(const ProbeOutcome& probe);

// exitCode, or when a signal stopped the command after done of total items
// (as "gates"), a note that says so and the exit code of the signal.
int ExitCodeAfter(OutputSink& out, int exitCode, size_t done, size_t total, const char* items);

}  // namespace tcudv::host

#endif
