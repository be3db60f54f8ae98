#include "platform/platform_texts.h"

namespace tcudv::host {

const char* DriverFileName() {
  return "libtcudvnt.so";
}

const char* DriverSearchHelp() {
  return "libtcudvnt.so beside tcudv, then\n"
         "                   in ../lib, then on the loader's search path)";
}

const char* PortNameHelp() {
  return "PORT is a device path (/dev/ttyUSB0,\n"
         "/dev/serial/by-id/...), a name under /dev (ttyUSB0), or NUL for the null device.";
}

const char* PortListHelp() {
  return "First the /dev/serial/by-id links with the\n"
         "devices they point to (names that stay when adapters are plugged in\n"
         "elsewhere), then the ttyUSB, ttyACM and ttyS devices with hardware behind them.";
}

}  // namespace tcudv::host
