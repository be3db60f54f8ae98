// How this platform names the driver library and its ports, for the help texts.
#ifndef TCUDV_HOST_PLATFORM_TEXTS_H
#define TCUDV_HOST_PLATFORM_TEXTS_H

namespace tcudv::host {

const char* DriverFileName();
// Where the tool looks for the driver without --driver: it follows
// "--driver PATH    the driver library (default: " in the help texts.
const char* DriverSearchHelp();
const char* PortNameHelp();
// What `tcudv ports` lists on this platform.
const char* PortListHelp();

}  // namespace tcudv::host

#endif
