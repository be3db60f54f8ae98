/*
 * Builds the aligned text table of every parameter in kParameters, one row each below a header.
 * Each column is padded to a fixed width.
 */
#include "gates/gate_list.h"

#include "gates/parameter_facts.h"

namespace tcudv::host {
namespace {

// Text as wide as the column or wider still gets one space, so columns never run together:
// "PARAMETER" (9) becomes 11 characters.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// kNone, and any value outside the enum, read "no".
const char* WriteWords(WriteKind kind) {
  switch (kind) {
    case WriteKind::kValue:
      return "yes";
    case WriteKind::kControl:
      return "1 or 2";
    case WriteKind::kReset:
      return "reset";
    case WriteKind::kNone:
      break;
  }
  return "no";
}

// Decimals matter only to a value that is a number.
std::string DecimalsText(const Parameter& parameter) {
  // Digits, commands and resets show "-".
  const bool number = parameter.value == ValueKind::kFloat || parameter.value == ValueKind::kWord;
  return number ? std::to_string(parameter.defaultDecimals) : "-";
}

std::string Line(const std::string& name, const std::string& read, const std::string& write,
                 const std::string& value, const std::string& decimals,
                 const std::string& meaning) {
  // Column widths 11, 6, 8, 9 and 10; the meaning ends the line unpadded.
  return Padded(name, 11) + Padded(read, 6) + Padded(write, 8) + Padded(value, 9) +
         Padded(decimals, 10) + meaning;
}

}  // namespace

std::vector<std::string> GateListLines() {
  std::vector<std::string> lines;
  lines.push_back(Line("PARAMETER", "READ", "WRITE", "VALUE", "DECIMALS", "MEANING"));
  for (const Parameter& parameter : kParameters) {
    lines.push_back(Line(parameter.mnemonic, parameter.readable ? "yes" : "no",
                         WriteWords(parameter.write), ValueKindName(parameter.value),
                         DecimalsText(parameter), parameter.meaning));
  }
  return lines;
}

}  // namespace tcudv::host
