/*
 * Platform-independent terminal helpers: the TERM=dumb check and wrapping text to a width at
 * blanks.
 */
#include "output/terminal.h"

#include <cstdlib>
#include <string_view>

namespace tcudv::host {

bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string rest = text;
  // A width of 0 turns wrapping off. The cut falls at the last blank at or before width, or hard
  // at width when there is none, and the blank itself is dropped: "ab cd ef" at width 5 gives "ab
  // cd" and "ef".
  while (width > 0 && rest.size() > width) {
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
  }
  lines.push_back(rest);
  return lines;
}

}  // namespace tcudv::host
