// What the tool knows of the driver's parameters, by their index: their
// names, default decimals, and which can be read back or take a control value.
#ifndef TCUDV_HOST_PARAMETER_FACTS_H
#define TCUDV_HOST_PARAMETER_FACTS_H

#include <cstddef>
#include <cstdint>

namespace tcudv::host {

struct Parameter {
  const char* mnemonic;
  unsigned defaultDecimals;
  bool followsResolutionLine;  // TMP, INP, SET, AL1, AL2, DEV and CDB
  bool readable;
  bool control;  // CTR and SEM take 1 or 2
};

// The driver's parameters in their index order.
inline constexpr Parameter kParameters[] = {
    {"TMP", 0, true, true, false},   {"INP", 0, true, true, false},
    {"SET", 0, true, true, false},   {"PWR", 1, false, true, false},
    {"PBD", 1, false, true, false},  {"INT", 0, false, true, false},
    {"DER", 0, false, true, false},  {"AL1", 0, true, true, false},
    {"AL2", 0, true, true, false},   {"DEV", 0, true, true, false},
    {"OFP", 1, false, true, false},  {"RMP", 1, false, true, false},
    {"CRG", 1, false, true, false},  {"CDB", 0, true, true, false},
    {"RAT", 3, false, true, false},  {"BIA", 0, false, true, false},
    {"CTR", 0, false, false, true},  {"SEM", 0, false, false, true},
    {"OST", 0, false, true, false},  {"PB2", 1, false, true, false},
    {"IT2", 0, false, true, false},  {"DT2", 0, false, true, false},
    {"IN2", 1, false, true, false},  {"RSP", 0, false, true, false},
    {"SP2", 1, false, true, false},  {"HCR", 1, false, true, false},
    {"A1R", 0, false, false, false}, {"A2R", 0, false, false, false},
};
inline constexpr size_t kParameterCount = sizeof kParameters / sizeof kParameters[0];

// The parameter of an index the driver gave, or null for one outside the table.
inline const Parameter* ParameterAt(uint32_t index) {
  return index < kParameterCount ? &kParameters[index] : nullptr;
}

}  // namespace tcudv::host

#endif
