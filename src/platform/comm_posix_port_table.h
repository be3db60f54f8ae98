// The record the POSIX layer keeps for each open port, indexed by descriptor.
#ifndef TCUDVNT_COMM_POSIX_PORT_TABLE_H
#define TCUDVNT_COMM_POSIX_PORT_TABLE_H

#include <atomic>
#include <cstdint>

#include "platform/comm.h"

namespace tcudv::posix {

// The kernel keeps no read time-outs and none of the DCB fields termios cannot
// hold, so each open port has a record here, indexed by its descriptor: no
// heap, no count of ports of its own; only descriptors from kMaxDescriptor on
// cannot be ports. The table is zero at start and only touched pages cost memory.
// Input is read ahead: one read() takes what is waiting, so a reply read byte by
// byte costs one system call, not one a byte.
inline constexpr uint32_t kAheadSize = 64;

struct PortRecord {
  std::atomic<bool> open;  // published once the record is filled
  bool tty;                // false: the null device or a plain file, no port state
  bool framingKept;        // the device keeps no framing (a pseudo-terminal): report ours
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

inline constexpr int kMaxDescriptor = 65536;
extern PortRecord ports[kMaxDescriptor];

// The handle is the descriptor plus one: never 0, never kInvalidHandle.
CommHandle HandleOf(int fd);

PortRecord* PortOf(CommHandle handle);

// A port with line state: a tty opened here.
PortRecord* TtyOf(CommHandle handle);

int FdOf(const PortRecord* port);

uint32_t Buffered(const PortRecord& port);

// Moves up to count bytes read ahead into bytes; how many it moved.
uint32_t TakeAhead(PortRecord& port, unsigned char* bytes, uint32_t count);

}  // namespace tcudv::posix

#endif
