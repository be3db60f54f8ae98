/*
 * Works out a bit write's value by reading the gate's whole word with bit and aux cleared, then
 * putting one decimal digit into that word. The gate's bit, aux and cell word are restored before
 * any return.
 */
#include "protocol/bit_write.h"

#include "base/gate.h"
#include "base/host_log.h"
#include "protocol/single_read.h"
#include "protocol/value_cell.h"

namespace tcudv {
namespace {

constexpr uint16_t kLargestDigit = 9;

}  // namespace

int32_t BitWriteValue(LdiCall* call, LdiGateIo& io, float* value) {
  const uint16_t digit = CellWord(io.value);
  if (digit > kLargestDigit) return LDI_REFUSED;
  const int32_t bit = io.bit;
  const uint32_t aux = io.aux;

  io.bit = kWholeWord;
  io.aux = 0;
  const int32_t read = SingleRead(call);
  const uint32_t word = CellWord(io.value);
  io.bit = bit;
  io.aux = aux;
  // The read left the word in the cell; the digit goes back even when the read failed, so the
  // caller always finds the cell as it passed it.
  StoreCellWord(io.value, digit);
  if (read != LDI_OK) {
    HostLog(kLogInfo, "LDIYY> BuildWriteReq() WORD read for bit write, rc %d", read);
    return read;
  }

  // The same digit the read side takes from a word.
  *value = static_cast<float>(WithDigit(word, static_cast<uint32_t>(bit), digit));
  return LDI_OK;
}

}  // namespace tcudv
