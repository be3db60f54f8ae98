/*
 * Checks UTF-8 one character at a time with Utf8CharacterSize; FirstCharacters uses it to count
 * characters, and ValidUtf8 uses it to repair text. Both step one byte past anything that is not a
 * whole, well-formed character, so they always move forward and never split a valid character.
 */
#include "output/utf8_text.h"

namespace tcudv::host {
namespace {

bool Continues(unsigned char byte) {
  // Continuation bytes have the bit pattern 10xxxxxx.
  return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t Utf8CharacterSize(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  // The lead byte gives the length and the range its second byte must keep to,
  // which shuts out overlong forms, surrogates and code points above U+10FFFF.
  size_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are refused as lead bytes because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of text is refused.
  if (text.size() < size) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < size; ++i) {
    if (!Continues(static_cast<unsigned char>(text[i]))) return 0;
  }
  return size;
}

std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t at = 0;
  for (; count > 0 && at < text.size(); --count) {
    const size_t size = Utf8CharacterSize(text.substr(at));
    // A byte that starts no character counts as one character, so the loop always advances.
    at += size > 0 ? size : 1;
  }
  return text.substr(0, at);
}

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  for (size_t at = 0; at < text.size();) {
    const size_t size = Utf8CharacterSize(text.substr(at));
    if (size == 0) {
      // Each bad byte gets its own U+FFFD, so a three-byte character missing its last byte turns
      // into two replacement characters.
      valid += "\xEF\xBF\xBD";
      ++at;
    } else {
      valid += text.substr(at, size);
      at += size;
    }
  }
  return valid;
}

}  // namespace tcudv::host
