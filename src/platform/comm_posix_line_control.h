// The modem lines of a tty, where it has them.
#ifndef TCUDVNT_COMM_POSIX_LINE_CONTROL_H
#define TCUDVNT_COMM_POSIX_LINE_CONTROL_H

#include "platform/comm_posix_port_table.h"

namespace tcudv::posix {

// Raises or drops the TIOCM_* lines in bits; false on a device without modem lines.
bool ModemBits(const PortRecord& port, int bits, bool raise);

// Raising no line changes nothing, but shows whether the device has modem lines.
bool HasModemLines(int fd);

}  // namespace tcudv::posix

#endif
