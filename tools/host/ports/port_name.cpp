/*
 * Checks a port name for the start-up record: empty first, then more than kMaxPortNameLength
 * bytes, as "/dev/ttyUSB10" with 13; an empty result means it fits.
 */
#include "ports/port_name.h"

namespace tcudv::host {

std::string PortNameProblem(std::string_view name) {
  if (name.empty()) return "the port name is empty";
  if (name.size() > kMaxPortNameLength) {
    return "the port name '" + std::string(name) + "' has " + std::to_string(name.size()) +
           " characters, but the driver takes at most " + std::to_string(kMaxPortNameLength);
  }
  return {};
}

}  // namespace tcudv::host
