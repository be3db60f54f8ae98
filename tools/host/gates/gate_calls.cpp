/*
 * Runs one gate read or write through the driver session, timing it and catching every line the
 * driver logs during that call alone. Timed collects the lines. ReadGate and WriteGate then pass
 * them to the call_reasons functions, and WithCause adds the system's own words when a call fails.
 * A read also records whether the port failed, whether nothing was sent and when late replies
 * came. A write only gets a reason.
 */
#include "gates/gate_calls.h"

#include "driver/driver_log.h"
#include "gates/call_reasons.h"
#include "gates/failure_cause.h"
#include "gates/parameter_facts.h"
#include "values/value_display.h"

namespace tcudv::host {
namespace {

template <typename Call>
CallOutcome Timed(Call call, std::vector<std::string>& lines) {
  CallOutcome outcome;
  // The capture must exist before the call starts, or lines the driver logs during it are lost.
  DriverLogCapture capture;
  const auto start = std::chrono::steady_clock::now();
  outcome.result = call();
  // The steady clock measures the call's length; the system clock stamps the time it ended.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  outcome.when = std::chrono::system_clock::now();
  outcome.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  lines = capture.Lines();
  return outcome;
}

}  // namespace

CallOutcome ReadGate(DriverSession& session, const Gate& gate) {
  ValueCell cell;
  // io points into cell, a local here, so the bytes the read leaves are copied into the outcome
  // afterwards.
  LdiGateIo io = GateIoFor(gate, cell);
  std::vector<std::string> lines;
  CallOutcome outcome = Timed([&] { return session.Read(io); }, lines);
  outcome.cell = cell;
  outcome.portFailed = PortFailed(lines);
  outcome.nothingSent = NothingSent(lines);
  outcome.late = WhenLateLinesCame(lines);
  if (outcome.result == LDI_OK) {
    outcome.value = DisplayValue(gate.type, cell);
  } else {
    // An index outside the table names the parameter "the gate" in the reason.
    const Parameter* parameter = ParameterAt(gate.param);
    outcome.reason = WithCause(
        ReadReason(outcome.result, lines, gate.node, parameter ? parameter->mnemonic : "the gate"),
        lines);
  }
  return outcome;
}

CallOutcome WriteGate(DriverSession& session, const Gate& gate, ValueCell& cell, unsigned digits) {
  LdiGateIo io = GateIoFor(gate, cell);
  std::vector<std::string> lines;
  CallOutcome outcome = Timed([&] { return session.Write(io); }, lines);
  if (outcome.result != LDI_OK) {
    outcome.reason = WithCause(WriteReason(outcome.result, lines, digits), lines);
  }
  return outcome;
}

}  // namespace tcudv::host
