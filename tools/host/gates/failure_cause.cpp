#include "gates/failure_cause.h"

#include <algorithm>
#include <cctype>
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

}  // namespace

std::string WithCause(std::string reason, const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const size_t at = line->find(kCause);
    if (IsCauseLine(*line, at))
      return reason + "; the system said: " + line->substr(at + kCause.size());
  }
  return reason;
}

}  // namespace tcudv::host
