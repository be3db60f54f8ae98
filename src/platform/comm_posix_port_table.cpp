// The POSIX layer's port table: a record per open port, found by its handle,
// and the record's read-ahead.
#include "platform/comm_posix_port_table.h"

#include <cstring>

namespace tcudv::posix {
namespace {

PortRecord records[kPortRecords];

// A handle is the record's index in its low 8 bits, above them the number of
// the open, from 1 to kOpenNumbers: never 0, never kInvalidHandle, and the same
// again only after 16 million opens.
constexpr uint32_t kIndexBits = 8;
static_assert(kPortRecords == 1u << kIndexBits, "every index has a record");
constexpr uint32_t kOpenNumbers = (kInvalidHandle >> kIndexBits) - 1;

std::atomic<uint32_t> opens{0};

}  // namespace

PortRecord* TakeFreeRecord() {
  for (PortRecord& port : records) {
    CommHandle free = 0;
    if (port.handle.compare_exchange_strong(free, kInvalidHandle, std::memory_order_acq_rel)) {
      return &port;
    }
  }
  return nullptr;
}

CommHandle Publish(PortRecord& port) {
  const uint32_t open = opens.fetch_add(1, std::memory_order_relaxed) % kOpenNumbers + 1;
  const auto index = static_cast<uint32_t>(&port - records);
  const CommHandle handle = open << kIndexBits | index;
  port.handle.store(handle, std::memory_order_release);
  return handle;
}

void FreeRecord(PortRecord& port) {
  port.handle.store(0, std::memory_order_release);
}

PortRecord* PortOf(CommHandle handle) {
  if (handle == 0 || handle == kInvalidHandle) return nullptr;
  PortRecord& port = records[handle & (kPortRecords - 1)];
  return port.handle.load(std::memory_order_acquire) == handle ? &port : nullptr;
}

PortRecord* TtyOf(CommHandle handle) {
  PortRecord* port = PortOf(handle);
  return port != nullptr && port->tty ? port : nullptr;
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
