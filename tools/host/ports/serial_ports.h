// The serial ports this machine has, for `tcudv ports`.
#ifndef TCUDV_HOST_SERIAL_PORTS_H
#define TCUDV_HOST_SERIAL_PORTS_H

#include <string>
#include <vector>

namespace tcudv::host {

// One line per port. Linux: the /dev/serial/by-id links with their targets
// ("/dev/serial/by-id/usb-FTDI_...-port0 -> /dev/ttyUSB0"), then the ttyUSB,
// ttyACM and ttyS devices with a driver and a device behind them. Windows:
// the COM ports the system knows. root is where the system's tree begins
// ("/" but for tests).
std::vector<std::string> SerialPorts(const std::string& root);

}  // namespace tcudv::host

#endif
