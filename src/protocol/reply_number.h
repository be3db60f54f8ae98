// The number in a controller's reply line, read the same in every locale.
#ifndef TCUDVNT_REPLY_NUMBER_H
#define TCUDVNT_REPLY_NUMBER_H

#include <cstddef>
#include <cstdint>

namespace tcudv {

// The parts of a reply number: its sign and the text of its digits, with at
// most one decimal point among them.
struct ReplyNumber {
  bool negative;
  const char* digits;
  size_t length;
};

// A reply number is the sign place (a blank, or '-'); after a blank more
// blanks and then at most one '-'; decimal digits with at most one '.' and at
// least one digit; then blanks to the end of the text. The text is the reply
// without its CR LF, every byte of it: a NUL is no end. Controllers send fixed
// point: no '+', no exponent, no hexadecimal, no inf or nan. False for anything else.
bool ParseReplyNumber(const char* text, size_t length, ReplyNumber* number);

// The number as the nearest float; false when it is out of the float range.
bool ReplyFloat(const ReplyNumber& number, float* value);

// The whole part as "%u" gives it (a negative number as its 32-bit two's
// complement); false when the whole part has more than 32 bits.
bool ReplyWord(const ReplyNumber& number, uint32_t* word);

}  // namespace tcudv

#endif
