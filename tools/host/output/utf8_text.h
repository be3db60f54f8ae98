// UTF-8 as it comes: cut only between characters, and made valid before it
// goes into a JSON record, whatever bytes the driver or the user gave.
#ifndef TCUDV_HOST_UTF8_TEXT_H
#define TCUDV_HOST_UTF8_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tcudv::host {

// The bytes of the well-formed UTF-8 character text begins with; 0 when it
// begins with none (a stray continuation byte, a cut or overlong sequence).
size_t Utf8CharacterSize(std::string_view text);

// The first count characters of text; a byte of no character counts as one.
std::string_view FirstCharacters(std::string_view text, size_t count);

// text with every byte of no character replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace tcudv::host

#endif
