/*
 * Handles Windows ports: a name that fits the start-up record goes to the driver unchanged, and
 * when a port does not open the reason comes from opening it exclusively, followed by the COM
 * ports the machine lists.
 */
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "ports/port_name.h"
#include "ports/port_path.h"

namespace tcudv::host {
namespace {

// OR-ing 0x20 folds ASCII capitals to small letters, so "com3" and "COM3" both count; at least one
// digit must follow, and nothing else.
bool IsComName(const std::string& name) {
  return name.size() > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' &&
         (name[2] | 0x20) == 'm' &&
         std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file the driver opens for a port name: a bare COMn through \\.\, as the
// driver's comm layer does, since Windows opens COM10 and above only so.
std::string DeviceOf(const std::string& name) {
  // "COM10" becomes \\.\COM10; any other name, NUL included, is opened as given.
  return IsComName(name) ? "\\\\.\\" + name : name;
}

// The COM ports this machine has, by number: COM1, COM3, COM10.
std::vector<std::string> ExistingPorts() {
  std::vector<char> devices(64 * 1024);
  // With no device name, QueryDosDeviceA fills the buffer with every name, each ended by a NUL and
  // the list by one more; a return of 0 on failure leaves the list empty.
  const DWORD length = QueryDosDeviceA(nullptr, devices.data(), static_cast<DWORD>(devices.size()));
  std::vector<std::string> ports;
  for (size_t at = 0; at < length && devices[at] != '\0';) {
    const std::string name(&devices[at]);
    at += name.size() + 1;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Names are compared in capitals so that one port listed under two spellings appears once.
    if (IsComName(upper) && std::find(ports.begin(), ports.end(), upper) == ports.end()) {
      ports.push_back(upper);
    }
  }
  // Sorted by the number after "COM", so COM2 comes before COM10.
  std::sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
    return std::atoi(a.c_str() + 3) < std::atoi(b.c_str() + 3);
  });
  return ports;
}

std::string Why(const std::string& driverName) {
  HANDLE handle = CreateFileA(DeviceOf(driverName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return "it does not exist";
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
      return "it is in use by another program (or your user may not open it)";
    }
    return "it does not open: Windows error " + std::to_string(code);
  }
  DCB state{};
  state.DCBlength = sizeof state;
  // GetCommState succeeds only on a communications device, so a port that opens and answers it is
  // left to the driver's set-up.
  const bool serial = GetCommState(handle, &state) != 0;
  CloseHandle(handle);
  if (!serial) return "it is not a serial port";
  return "the driver could not set it up (--log shows the driver's messages)";
}

}  // namespace

DriverPort PreparePort(const std::string& given) {
  DriverPort port;
  port.problem = PortNameProblem(given);
  if (port.problem.empty()) port.name = given;
  return port;
}

std::string WhyPortDoesNotOpen(const std::string& driverName) {
  std::string why = Why(driverName);
  const std::vector<std::string> ports = ExistingPorts();
  if (ports.empty()) return why + "; this machine has no COM ports";
  why += "; this machine's COM ports:";
  for (const std::string& port : ports) why += " " + port;
  return why;
}

}  // namespace tcudv::host
