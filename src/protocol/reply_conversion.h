// A controller's reply line into the gate's value cell.
#ifndef TCUDVNT_REPLY_CONVERSION_H
#define TCUDVNT_REPLY_CONVERSION_H

#include <cstddef>
#include <cstdint>

#include "ldi.h"

namespace tcudv {

// Converts the reply's text (its `length` bytes before the CR LF, whose first
// character has been checked) by the record's type and bit, which are in range, and stores it in
// the value cell: a float gate's float in bytes 0 to 3, a word gate's low 16
// bits or one decimal digit in bytes 2 and 3. Returns 0, or 1 with the cell
// untouched when the reply holds no number (see reply_number.h), the number
// does not fit, the type is neither float nor word, or the operation is not 5.
uint8_t ConvertReply(LdiGateIo& io, const char* reply, size_t length, uint32_t operation);

}  // namespace tcudv

#endif
