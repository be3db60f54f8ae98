/*
 * Lists the COM ports on Windows from the system's DOS device names, sorted so that COM2 comes
 * before COM10; root is not used.
 */
#include <windows.h>

#include <algorithm>

#include "ports/serial_ports.h"

namespace tcudv::host {

std::vector<std::string> SerialPorts(const std::string&) {
  // Every DOS device name, NUL after each; the COM ports among them.
  std::vector<char> names(65536);
  const DWORD length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
  std::vector<std::string> ports;
  for (DWORD at = 0; at < length && names[at] != '\0';) {
    const std::string name(names.data() + at);
    at += static_cast<DWORD>(name.size()) + 1;
    // Only "COM" in capitals followed by digits alone passes, so "COM" by itself or "com3" does
    // not.
    if (name.size() > 3 && name.rfind("COM", 0) == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
      ports.push_back(name);
    }
  }
  std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return ports;
}

}  // namespace tcudv::host
