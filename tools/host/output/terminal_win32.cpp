/*
 * The Windows forms of IsTerminal and SizeOf, which go from the C stream to its OS handle and ask
 * the console about it. A handle that is not a console fails the console calls, so it has no size
 * and is not a terminal.
 */
#include <io.h>
#include <windows.h>

#include "output/terminal.h"

namespace tcudv::host {

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t osHandle = _get_osfhandle(_fileno(stream));
  // _get_osfhandle returns -1 for a stream with no handle; that becomes null here.
  return osHandle == -1 ? nullptr : reinterpret_cast<HANDLE>(osHandle);
}

}  // namespace

std::optional<TerminalSize> SizeOf(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) return std::nullopt;
  // Measures the visible window, not the screen buffer, which can be much taller; Right and Bottom
  // are inclusive, hence the + 1.
  const SHORT columns = info.srWindow.Right - info.srWindow.Left + 1;
  const SHORT rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return std::nullopt;
  return TerminalSize{static_cast<size_t>(columns), static_cast<size_t>(rows)};
}

bool IsTerminal(std::FILE* stream) {
  if (DumbTerminal()) return false;
  const intptr_t osHandle = _get_osfhandle(_fileno(stream));
  if (osHandle == -1) return false;
  const HANDLE console = reinterpret_cast<HANDLE>(osHandle);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  // The poll table and the progress bar speak ANSI; a console that cannot
  // learn it gets the plain lines.
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Tries to switch ANSI processing on; if the console refuses, the stream is treated as not a
  // terminal. When it succeeds, the console keeps the new mode.
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tcudv::host
