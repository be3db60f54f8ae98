/*
 * Moves a port's line memory to and from the comm layer's notes as raw bytes; a handle with no
 * notes loads nothing and stores nothing.
 */
#include "serial/line_memory.h"

#include <cstring>
#include <type_traits>

namespace tcudv {

static_assert(std::is_trivially_copyable_v<LineMemory>);

bool LoadLineMemory(CommHandle handle, LineMemory* memory) {
  const PortNotes* notes = CommNotes(handle);
  if (notes == nullptr) return false;
  std::memcpy(memory, notes->bytes, sizeof *memory);
  return true;
}

void StoreLineMemory(CommHandle handle, const LineMemory& memory) {
  PortNotes* notes = CommNotes(handle);
  if (notes != nullptr) std::memcpy(notes->bytes, &memory, sizeof memory);
}

}  // namespace tcudv
