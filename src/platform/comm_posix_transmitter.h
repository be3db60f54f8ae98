// When the bytes written to a port have left the wire: the time they need at
// the port's rate, which the transmitter's own report only refines.
#ifndef TCUDVNT_COMM_POSIX_TRANSMITTER_H
#define TCUDVNT_COMM_POSIX_TRANSMITTER_H

#include <termios.h>

#include <cstdint>

#include "platform/comm.h"
#include "platform/comm_posix_port_table.h"

namespace tcudv::posix {

// Whether the device answers the line-status request (TIOCSERGETLSR).
bool HasLineStatus(int fd);

// One character's time on the wire for a line state: start bit, data bits,
// parity bit and stop bits at its rate.
int64_t CharacterNs(const LineState& state);

// A port opened here and not yet given a line state: the rate the device
// runs at and the longest character a tty has, so that no wait falls short.
int64_t UnsetCharacterNs(int fd, const termios& t);

// Counts bytes the kernel has just taken: they are off the wire no sooner
// than their time after those written before them.
void NoteWritten(PortRecord& port, uint32_t count);

// Whether bytes that have left the kernel's output queue may still be on the
// wire. A device with neither modem lines nor a line status (a
// pseudo-terminal) has no wire: its bytes are gone with the queue.
bool StillSending(const PortRecord& port);

}  // namespace tcudv::posix

#endif
