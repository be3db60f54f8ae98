/*
 * Converts the serial line settings between what a user types and the driver's numeric codes; a
 * name's position in kParityNames or kStopBitsNames is its code. Parsing gives nullopt for text
 * that matches no entry, while naming an out-of-table code gives "code N" rather than failing.
 * DescribeLine builds the one-line summary from these names.
 */
#include "cli/line_params.h"

#include "common/case_fold.h"

namespace tcudv::host {
namespace {

constexpr const char* kParityNames[] = {"none", "odd", "even", "mark", "space"};
constexpr const char* kStopBitsNames[] = {"1", "1.5", "2"};

}  // namespace

std::optional<uint16_t> ParseParity(std::string_view text) {
  const std::string lower = common::ToLower(text);
  for (uint16_t code = 0; code < std::size(kParityNames); ++code) {
    const std::string name = kParityNames[code];
    // The first letters n, o, e, m and s are distinct, so "E" or "even" both give 2. Parity
    // ignores case; stop bits must match exactly.
    if (lower == name || lower == name.substr(0, 1)) return code;
  }
  return std::nullopt;
}

std::optional<uint16_t> ParseStopBits(std::string_view text) {
  for (uint16_t code = 0; code < std::size(kStopBitsNames); ++code) {
    if (text == kStopBitsNames[code]) return code;
  }
  return std::nullopt;
}

std::string ParityName(uint16_t code) {
  if (code < std::size(kParityNames)) return kParityNames[code];
  return "code " + std::to_string(code);
}

std::string StopBitsName(uint16_t code) {
  if (code < std::size(kStopBitsNames)) return kStopBitsNames[code];
  return "code " + std::to_string(code);
}

std::string DescribeLine(const LdiLineParams& line) {
  // Parity 0 reads "no parity", and only stop code 0 (one bit) takes the singular, so 9600, 7, 2,
  // 0 gives "9600 baud, 7 data bits, even parity, 1 stop bit".
  return std::to_string(line.baudRate) + " baud, " + std::to_string(line.dataBits) +
         " data bits, " + (line.parity == 0 ? std::string("no") : ParityName(line.parity)) +
         " parity, " + StopBitsName(line.stopBits) +
         (line.stopBits == 0 ? " stop bit" : " stop bits");
}

}  // namespace tcudv::host
