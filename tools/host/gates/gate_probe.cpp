#include "gates/gate_probe.h"

#include <algorithm>

#include "common/case_fold.h"
#include "driver/driver_log.h"
#include "gates/parameter_facts.h"
#include "output/utf8_text.h"

namespace tcudv::host {

ProbeOutcome ProbeGate(DriverSession& session, const std::string& address) {
  ProbeOutcome outcome;
  // Every output names the gate as the driver does, in upper case.
  outcome.gate.address = common::ToUpper(address);
  DriverLogCapture capture;
  for (int32_t kind : kProbeKinds) {
    LdiGateAddress record{};
    record.address = outcome.gate.address.c_str();
    record.kind = kind;
    if (session.ParseAddress(record) != LDI_OK) continue;
    outcome.accepted = true;
    outcome.gate.kind = kind;
    outcome.gate.node = record.node;
    outcome.gate.type = record.type;
    outcome.gate.param = record.param;
    outcome.gate.bit = record.bit;
    return outcome;
  }
  for (const std::string& line : capture.Lines()) {
    auto& lines = outcome.driverLines;
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  return outcome;
}

std::string RefusalReason(const ProbeOutcome& outcome) {
  const std::string& address = outcome.gate.address;
  auto logged = [&](std::string_view part) {
    return std::any_of(outcome.driverLines.begin(), outcome.driverLines.end(),
                       [&](const std::string& line) { return line.find(part) != line.npos; });
  };
  const std::string shape = "a gate is a node 01 to 99 and a parameter, as 01SET or 05OST3";
  if (logged("wrong length")) return "not a gate: too long; " + shape;
  // The driver reads "1SET" as node 1 and then finds no parameter in "ET".
  auto digit = [&](size_t i) {
    return i < address.size() && address[i] >= '0' && address[i] <= '9';
  };
  if (logged("Illegal PLC addr") || (logged("Illegal GATE addr") && !(digit(0) && digit(1)))) {
    return "not a gate: it begins with the node, 01 to 99, as 01SET";
  }
  if (logged("Illegal BitNumber")) {
    return "not a gate: OST takes one digit 0 to 3 after it, as 05OST3";
  }
  // "100SET": the driver takes 10 as the node and finds no parameter in "0SE".
  if (logged("Illegal GATE addr") && digit(2)) {
    return "not a gate: the node is two digits, 01 to 99, as 01SET";
  }
  if (logged("Illegal GATE addr")) {
    // Whole characters: a letter typed in UTF-8 must not be cut in two.
    const std::string mnemonic(FirstCharacters(std::string_view(address).substr(2), 3));
    if (ParameterNamed(mnemonic) != nullptr) {
      return "not a gate: the parameter is three letters, as " + mnemonic;
    }
    return "not a gate: " + mnemonic + " is no parameter ('tcudv gates' lists them)";
  }
  // Any other refusal in the driver's own words ('--log' shows them as they came).
  std::string text = "the driver refuses it";
  for (size_t i = 0; i < outcome.driverLines.size(); ++i) {
    text += (i == 0 ? ": " : "; ") + outcome.driverLines[i];
  }
  return text;
}

std::string RefusalText(const ProbeOutcome& outcome) {
  return outcome.gate.address + ": " + RefusalReason(outcome);
}

LdiGateIo GateIoFor(const Gate& gate, ValueCell& cell) {
  LdiGateIo io{};
  io.label = gate.address.c_str();
  io.node = gate.node;
  io.type = gate.type;
  io.param = gate.param;
  io.bit = gate.bit;
  io.value = cell.bytes;
  return io;
}

}  // namespace tcudv::host
