// What a port reports before anyone configured it, as a Windows comm port
// does once opened: every comm layer starts a port from here.
#ifndef TCUDVNT_FRESH_PORT_H
#define TCUDVNT_FRESH_PORT_H

#include "platform/comm.h"

namespace tcudv {

// The fields a tty also holds (rate, framing, flow control, XON and XOFF) are
// read from the device where it has them.
inline constexpr LineState kFreshLineState{.baudRate = 9600,
                                           .byteSize = 8,
                                           .parity = 0,
                                           .stopBits = 0,
                                           .fBinary = true,
                                           .fParity = false,
                                           .fOutxCtsFlow = false,
                                           .fOutxDsrFlow = false,
                                           .fDtrControl = DTR_CONTROL_ENABLE,
                                           .fDsrSensitivity = false,
                                           .fTXContinueOnXoff = false,
                                           .fOutX = false,
                                           .fInX = false,
                                           .fErrorChar = false,
                                           .fNull = false,
                                           .fRtsControl = RTS_CONTROL_ENABLE,
                                           .fAbortOnError = false,
                                           .xonLim = 2048,
                                           .xoffLim = 512,
                                           .xonChar = 0x11,
                                           .xoffChar = 0x13,
                                           .errorChar = 0,
                                           .eofChar = 0,
                                           .evtChar = 0};

// No read or write time-outs: a read waits for every byte it asks for.
inline constexpr CommTimeouts kFreshTimeouts{0, 0, 0, 0, 0};

}  // namespace tcudv

#endif
