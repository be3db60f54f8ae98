/*
 * Gives a Windows port name to the driver unchanged once it fits the start-up record, and names
 * why a port did not open by opening it exclusively and asking for its serial state.
 */
#include <windows.h>

#include "port_name.h"
#include "port_path.h"

namespace tcudv::host {

DriverPort PreparePort(const std::string& given) {
  DriverPort port;
  port.problem = PortNameProblem(given);
  if (port.problem.empty()) port.name = given;
  return port;
}

std::string WhyPortDoesNotOpen(const std::string& driverName) {
  const std::string name = driverName == "NUL" ? "NUL" : driverName;
  HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return "it does not exist";
    // Both codes arise for a port held by another program and for one the user may not open, so
    // the text names both.
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
      return "it is in use by another program (or your user may not open it)";
    }
    return "it does not open: Windows error " + std::to_string(code);
  }
  DCB state{};
  state.DCBlength = sizeof state;
  const bool serial = GetCommState(handle, &state) != 0;
  CloseHandle(handle);
  if (!serial) return "it is not a serial port";
  return "the driver could not set it up (--log shows the driver's messages)";
}

}  // namespace tcudv::host
