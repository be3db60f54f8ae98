// What the tool knows of the driver's parameters, by their index, that the
// workspace does not tell: their names and meanings, how each is read and
// written, and their default decimals (for `tcudv gates`). A test holds every
// row against the driver's own answers through LdiMain.
#ifndef TCUDV_HOST_PARAMETER_FACTS_H
#define TCUDV_HOST_PARAMETER_FACTS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tcudv::host {

// How a parameter is written, if at all.
enum class WriteKind { kNone, kValue, kControl, kReset };

// What a gate of the parameter holds, as `tcudv gates` names it.
enum class ValueKind { kFloat, kWord, kDigit, kCommand, kReset };

struct Parameter {
  const char* mnemonic;
  const char* meaning;
  bool readable;
  WriteKind write;
  ValueKind value;  // at the default decimals
  unsigned defaultDecimals;
};

// The driver's parameters in their index order.
inline constexpr Parameter kParameters[] = {
    {"TMP", "process temperature", true, WriteKind::kNone, ValueKind::kFloat, 0},
    {"INP", "process input (same value as TMP)", true, WriteKind::kNone, ValueKind::kFloat, 0},
    {"SET", "setpoint", true, WriteKind::kValue, ValueKind::kFloat, 0},
    {"PWR", "output power", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"PBD", "proportional band", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"INT", "integral time", true, WriteKind::kValue, ValueKind::kWord, 0},
    {"DER", "derivative time", true, WriteKind::kValue, ValueKind::kWord, 0},
    {"AL1", "alarm 1 value", true, WriteKind::kValue, ValueKind::kFloat, 0},
    {"AL2", "alarm 2 value", true, WriteKind::kValue, ValueKind::kFloat, 0},
    {"DEV", "deviation from setpoint", true, WriteKind::kNone, ValueKind::kFloat, 0},
    {"OFP", "output power offset", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"RMP", "setpoint ramp rate", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"CRG", "relative gain of the cooling output", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"CDB", "deadband of the cooling output", true, WriteKind::kValue, ValueKind::kFloat, 0},
    {"RAT", "ratio", true, WriteKind::kValue, ValueKind::kFloat, 3},
    {"BIA", "bias", true, WriteKind::kValue, ValueKind::kWord, 0},
    {"CTR", "control command, 1 or 2", false, WriteKind::kControl, ValueKind::kCommand, 0},
    {"SEM", "control command, 1 or 2", false, WriteKind::kControl, ValueKind::kCommand, 0},
    {"OST", "output status, one digit 0 to 3 per gate (05OST3)", true, WriteKind::kNone,
     ValueKind::kDigit, 0},
    {"PB2", "proportional band 2", true, WriteKind::kValue, ValueKind::kFloat, 1},
    {"IT2", "integral time 2", true, WriteKind::kValue, ValueKind::kWord, 0},
    {"DT2", "derivative time 2", true, WriteKind::kValue, ValueKind::kWord, 0},
    {"IN2", "second input", true, WriteKind::kNone, ValueKind::kFloat, 1},
    {"RSP", "remote setpoint (same value as SP2)", true, WriteKind::kNone, ValueKind::kWord, 0},
    {"SP2", "second setpoint (same value as RSP)", true, WriteKind::kNone, ValueKind::kFloat, 1},
    {"HCR", "heater current", true, WriteKind::kNone, ValueKind::kFloat, 1},
    {"A1R", "reset of alarm 1", false, WriteKind::kReset, ValueKind::kReset, 0},
    {"A2R", "reset of alarm 2", false, WriteKind::kReset, ValueKind::kReset, 0},
};
inline constexpr size_t kParameterCount = sizeof kParameters / sizeof kParameters[0];

// The parameter of an index the driver gave, or null for one outside the table.
inline const Parameter* ParameterAt(uint32_t index) {
  return index < kParameterCount ? &kParameters[index] : nullptr;
}

// The parameter of a mnemonic in any case, or null.
const Parameter* ParameterNamed(std::string_view mnemonic);

const char* ValueKindName(ValueKind kind);

}  // namespace tcudv::host

#endif
