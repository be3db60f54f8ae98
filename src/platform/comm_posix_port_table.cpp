// The POSIX layer's port table: one record per descriptor, and its read-ahead.
#include "platform/comm_posix_port_table.h"

#include <cstring>

namespace tcudv::posix {

PortRecord ports[kMaxDescriptor];

CommHandle HandleOf(int fd) {
  return static_cast<CommHandle>(fd) + 1u;
}

PortRecord* PortOf(CommHandle handle) {
  if (handle == 0 || handle - 1u >= static_cast<CommHandle>(kMaxDescriptor)) return nullptr;
  PortRecord& port = ports[handle - 1u];
  return port.open.load(std::memory_order_acquire) ? &port : nullptr;
}

PortRecord* TtyOf(CommHandle handle) {
  PortRecord* port = PortOf(handle);
  return port != nullptr && port->tty ? port : nullptr;
}

int FdOf(const PortRecord* port) {
  return static_cast<int>(port - ports);
}

uint32_t Buffered(const PortRecord& port) {
  return port.aheadEnd - port.aheadAt;
}

uint32_t TakeAhead(PortRecord& port, unsigned char* bytes, uint32_t count) {
  const uint32_t moved = count < Buffered(port) ? count : Buffered(port);
  std::memcpy(bytes, port.ahead + port.aheadAt, moved);
  port.aheadAt += moved;
  return moved;
}

}  // namespace tcudv::posix

namespace tcudv {

PortNotes* CommNotes(CommHandle handle) {
  posix::PortRecord* port = posix::PortOf(handle);
  return port != nullptr ? &port->notes : nullptr;
}

}  // namespace tcudv
