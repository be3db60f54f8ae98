/*
 * Carries out the read command: every address is probed, then each accepted gate is read once, in
 * order. Each result goes to the output sink or, with -q, to bare value lines. The exit code
 * combines every gate's outcome, and an interrupt stops the command between gates.
 */
#include <cstdio>
#include <optional>
#include <vector>

#include "commands/command_output.h"
#include "commands/commands.h"
#include "driver/host_run.h"
#include "gates/gate_calls.h"
#include "gates/gate_probe.h"
#include "output/output_sink.h"
#include "output/result_words.h"
#include "platform/interrupt.h"

namespace tcudv::host {
namespace {

// -q: the value alone on stdout, one line per gate so that lines and gates
// pair up; without a value an empty line there and the reason on stderr.
void ValueOnly(const std::optional<std::string>& value, const std::string& reason) {
  // A line is printed even without a value, so line n of stdout stays gate n's; stdout is flushed
  // before anything goes to stderr.
  std::printf("%s\n", value.value_or("").c_str());
  std::fflush(stdout);
  if (!value) std::fprintf(stderr, "tcudv: %s\n", reason.c_str());
}

}  // namespace

int RunRead(const Options& options) {
  return RunOnPort(options, [&](DriverSession& session, const PortRun&) {
    std::vector<ProbeOutcome> probed;
    // Every address is probed before the first read, and probed.size() is the total that an
    // interrupt note counts against.
    for (const std::string& address : options.gates) probed.push_back(ProbeGate(session, address));

    OutputSink out(options, RecordKind::kRead);
    int exitCode = kExitOk;
    size_t done = 0;
    for (const ProbeOutcome& outcome : probed) {
      if (Interrupted()) break;
      ++done;
      if (!outcome.accepted) {
        if (options.valueOnly) {
          ValueOnly(std::nullopt, RefusalText(outcome));
        } else {
          out.Emit(BadGateRecord(outcome), RefusalText(outcome));
        }
        // A refused gate does not stop the rest; it is only folded into the exit code.
        exitCode = CombineExitCodes(exitCode, kExitRefused);
        continue;
      }
      const Gate& gate = outcome.gate;
      const CallOutcome call = ReadGate(session, gate);
      const std::string text = call.result == LDI_OK ? gate.address + " = " + call.value
                                                     : gate.address + ": " + call.reason;
      if (options.valueOnly) {
        ValueOnly(call.result == LDI_OK ? std::optional(call.value) : std::nullopt, text);
      } else {
        out.Emit(ReadRecord(gate.address, call), text);
      }
      exitCode = CombineExitCodes(exitCode, ExitCodeFor(call.result));
    }
    // done counts the gates begun, refused ones included: stopping during the second of five gives
    // "interrupted after 2 of 5 gates".
    return ExitCodeAfter(out, exitCode, done, probed.size(), "gates");
  });
}

}  // namespace tcudv::host
