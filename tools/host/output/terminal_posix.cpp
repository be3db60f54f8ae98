/*
 * The POSIX forms of IsTerminal and SizeOf, which ask the file descriptor behind the stream
 * through isatty and the TIOCGWINSZ ioctl.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "output/terminal.h"

namespace tcudv::host {

bool IsTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) == 1 && !DumbTerminal();
}

std::optional<TerminalSize> SizeOf(std::FILE* stream) {
  winsize size{};
  // A failed ioctl, or a reported size of 0 in either direction, means the size is unknown.
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace tcudv::host
