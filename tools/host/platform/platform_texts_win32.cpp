/*
 * Returns the Windows wording the help texts print for the driver library, where it is looked for,
 * port names and the port list, each as a string literal.
 */
#include "platform/platform_texts.h"

namespace tcudv::host {

const char* DriverFileName() {
  return "TCUDVNT.dll";
}

const char* DriverSearchHelp() {
  return "TCUDVNT.dll beside tcudv.exe,\n"
         "                   then in the folder above)";
}

const char* PortNameHelp() {
  return "PORT is a Windows device name of at\n"
         "most 11 characters (COM3, COM10), or NUL for the null device.";
}

const char* PortListHelp() {
  return "The COM ports the system knows.";
}

}  // namespace tcudv::host
