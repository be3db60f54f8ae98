/*
 * Looks up parameters by mnemonic and names value kinds in the table's words.
 */
#include "gates/parameter_facts.h"

#include "common/case_fold.h"

namespace tcudv::host {

const Parameter* ParameterNamed(std::string_view mnemonic) {
  // Upper-casing first lets "set" find SET; the first row that matches wins.
  const std::string upper = common::ToUpper(mnemonic);
  for (const Parameter& parameter : kParameters) {
    if (upper == parameter.mnemonic) return &parameter;
  }
  return nullptr;
}

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kFloat:
      return "float";
    case ValueKind::kWord:
      return "word";
    case ValueKind::kDigit:
      return "digit";
    case ValueKind::kCommand:
      return "command";
    case ValueKind::kReset:
      return "reset";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace tcudv::host
