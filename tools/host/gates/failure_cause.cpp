#include "gates/failure_cause.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace tcudv::host {
namespace {

constexpr std::string_view kHead = "LDIYY> ";
constexpr std::string_view kCause = "() cause: ";

// "LDIYY> Send() cause: ...": the routine's name, and nothing else, before the cause.
bool IsCauseLine(const std::string& line, size_t at) {
  if (at == std::string::npos || at <= kHead.size() || !line.starts_with(kHead)) return false;
  return std::all_of(line.begin() + kHead.size(), line.begin() + at,
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// RTS that cannot be raised or dropped (a pseudo-terminal, an adapter without
// it): the frame goes all the same, so its cause is not why a call failed.
constexpr std::string_view kRtsFailed = "LDIYY> Send() EscapeCommFunction() failed";

}  // namespace

std::string WithCause(std::string reason, const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const size_t at = line->find(kCause);
    if (!IsCauseLine(*line, at)) continue;
    const auto failed = std::next(line);
    if (failed != lines.rend() && *failed == kRtsFailed) continue;
    return reason + "; the system said: " + line->substr(at + kCause.size());
  }
  return reason;
}

}  // namespace tcudv::host
