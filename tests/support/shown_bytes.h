// Bytes as a test's message shows them: CR and LF as \r and \n, any other
// byte outside 0x20 to 0x7E as \xHH, so that a line of the wire reads whole.
#ifndef TCUDVNT_TESTS_SUPPORT_SHOWN_BYTES_H
#define TCUDVNT_TESTS_SUPPORT_SHOWN_BYTES_H

#include <cstdio>
#include <string>

namespace tcudv::test {

inline std::string ShownBytes(const std::string& bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace tcudv::test

#endif
