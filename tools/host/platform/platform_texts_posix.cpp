/*
 * Returns the POSIX wording the help texts print for the driver library, where it is searched for,
 * how a port may be named and what the port list shows; each is a string literal, so it lives for
 * the whole run.
 */
#include "platform/platform_texts.h"

namespace tcudv::host {

const char* DriverFileName() {
  return "libtcudvnt.so";
}

const char* DriverSearchHelp() {
  return "libtcudvnt.so.1 or\n"
         "                   libtcudvnt.so beside tcudv, then in ../lib, then on\n"
         "                   the loader's search path)";
}

const char* PortNameHelp() {
  return "PORT is a device path\n"
         "(/dev/ttyUSB0, /dev/serial/by-id/...), a name under /dev (ttyUSB0), or NUL\n"
         "for the null device.";
}

const char* PortListHelp() {
  return "First the /dev/serial/by-id links\n"
         "with the devices they point to (names that stay when adapters are plugged\n"
         "in elsewhere), then the ttyUSB, ttyACM and ttyS devices with hardware\n"
         "behind them.";
}

}  // namespace tcudv::host
