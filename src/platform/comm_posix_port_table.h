// The POSIX layer's open ports: a small table of records, each found by the
// handle of its port, as the Win32 layer keeps its slots.
#ifndef TCUDVNT_COMM_POSIX_PORT_TABLE_H
#define TCUDVNT_COMM_POSIX_PORT_TABLE_H

#include <atomic>
#include <cstdint>

#include "platform/comm.h"

namespace tcudv::posix {

// The kernel keeps no read time-outs and none of the DCB fields termios cannot
// hold, so each open port has a record here: no heap. Input is read ahead: one
// read() takes what is waiting, so a reply read byte by byte costs one system
// call, not one a byte.
inline constexpr uint32_t kAheadSize = 64;

struct PortRecord {
  // The port's handle once the record is filled; 0 while it is free, and
  // kInvalidHandle while an open fills it.
  std::atomic<CommHandle> handle;
  int fd;
  bool tty;          // false: the null device or a plain file, no port state
  bool framingKept;  // the device keeps no framing (a pseudo-terminal): report ours
  // What the device was found able to do when it was opened: a pseudo-terminal
  // has neither, and is not asked again on every frame.
  bool modemLines;
  bool lineStatus;
  LineState kept;  // the fields termios cannot hold
  // One character's time at the rate the port was set to: a pseudo-terminal
  // takes any rate and reports it, without meaning.
  int64_t characterNs;
  // When the last byte written is off the wire, at the earliest (NowNs).
  int64_t lastByteOutNs;
  CommTimeouts timeouts;
  CommFailure failure;  // the last failed call's, until the serial library takes it
  PortNotes notes;
  uint32_t aheadAt;   // the next unread byte of ahead
  uint32_t aheadEnd;  // one past the last byte read ahead
  unsigned char ahead[kAheadSize];
};

// Ports open at once. A process has few serial ports; an open beyond these
// fails as an open fails (open: EMFILE), before the device is touched, since a
// port without a record could not keep the line's rules.
inline constexpr uint32_t kPortRecords = 256;

// A free record for an open to fill, then to publish or free; null when every
// record is taken.
PortRecord* TakeFreeRecord();

// Makes a filled record the open port of a new handle, and returns it. A
// handle names its record and the open that took it, so the handle of a
// closed port names no port, not even one opened later in the same record.
CommHandle Publish(PortRecord& port);

// Gives the record back: its handle names no port from now on.
void FreeRecord(PortRecord& port);

// The record of an open port; null for a handle that names none.
PortRecord* PortOf(CommHandle handle);

// A port with line state: a tty opened here.
PortRecord* TtyOf(CommHandle handle);

uint32_t Buffered(const PortRecord& port);

// Moves up to count bytes read ahead into bytes; how many it moved.
uint32_t TakeAhead(PortRecord& port, unsigned char* bytes, uint32_t count);

}  // namespace tcudv::posix

#endif
