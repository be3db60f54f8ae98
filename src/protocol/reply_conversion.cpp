/*
 * Turns a reply line into the gate's value: the number is parsed once, then converted by the
 * gate's type, and every refusal comes before the value cell is written.
 */
#include "protocol/reply_conversion.h"

#include "base/gate.h"
#include "base/host_log.h"
#include "protocol/reply_number.h"
#include "protocol/value_cell.h"

namespace tcudv {

uint8_t ConvertReply(LdiGateIo& io, const char* reply, size_t length, uint32_t operation) {
  if (operation != LDI_OP_SINGLE_READ) {
    HostLog(kLogInfo, "LDIYY> Blocks not supported.");
    return LDI_REFUSED;
  }
  // A "#" where the number should be (the controller's no-value mark) is no number either.
  ReplyNumber number{};
  if (!ParseReplyNumber(reply, length, &number)) return LDI_REFUSED;
  if (io.type == LDI_TYPE_FLOAT) {
    float value = 0;
    if (!ReplyFloat(number, &value)) return LDI_REFUSED;
    StoreCellFloat(io.value, value);
    return LDI_OK;
  }
  if (io.type == LDI_TYPE_WORD) {
    uint32_t word = 0;
    if (!ReplyWord(number, &word)) return LDI_REFUSED;
    // A bit of 0 or more keeps one decimal digit of the word; -1 keeps the whole word.
    if (io.bit >= 0) word = DigitOf(word, static_cast<uint32_t>(io.bit));
    StoreCellWord(io.value, static_cast<uint16_t>(word));
    return LDI_OK;
  }
  return LDI_REFUSED;
}

}  // namespace tcudv
