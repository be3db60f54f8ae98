// The terminal: whether a stream is one, and the few ANSI sequences the
// poll table and the scan's progress bar use.
#ifndef TCUDV_HOST_TERMINAL_H
#define TCUDV_HOST_TERMINAL_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tcudv::host {

// True when stream is a terminal that takes ANSI cursor movement: not with
// TERM=dumb.
bool IsTerminal(std::FILE* stream);

struct TerminalSize {
  size_t columns = 0;
  size_t rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// The size of the terminal behind stream now; none when it does not say.
std::optional<TerminalSize> SizeOf(std::FILE* stream);

// Whether TERM names a terminal that cannot move its cursor.
bool DumbTerminal();

// text in lines of at most width characters, broken at blanks where it can.
std::vector<std::string> Wrapped(const std::string& text, size_t width);

inline constexpr const char* kClearLine = "\x1b[2K";
inline constexpr const char* kClearToEnd = "\x1b[K";
inline constexpr const char* kClearToEndOfScreen = "\x1b[J";
inline constexpr const char* kHideCursor = "\x1b[?25l";
inline constexpr const char* kShowCursor = "\x1b[?25h";
inline constexpr const char* kClearScreen = "\x1b[H\x1b[2J";

inline std::string CursorUp(size_t lines) {
  return "\x1b[" + std::to_string(lines) + "A";
}

}  // namespace tcudv::host

#endif
