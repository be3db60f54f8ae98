/*
 * Copies a port's line ledger into and out of the comm layer's notes for the port as raw bytes,
 * which the trivially copyable and size checks allow.
 */
#include "serial/line_ledger.h"

#include <cstring>
#include <type_traits>

namespace tcudv {

static_assert(std::is_trivially_copyable_v<LineLedger>);

bool LoadLineLedger(CommHandle handle, LineLedger* ledger) {
  const PortNotes* notes = CommNotes(handle);
  if (notes == nullptr) return false;
  std::memcpy(ledger, notes->bytes, sizeof *ledger);
  return true;
}

void StoreLineLedger(CommHandle handle, const LineLedger& ledger) {
  PortNotes* notes = CommNotes(handle);
  if (notes != nullptr) std::memcpy(notes->bytes, &ledger, sizeof ledger);
}

}  // namespace tcudv
