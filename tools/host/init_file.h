// The instance's initialisation file as the driver finds it, and what the tool
// needs from it: the decimals a write is rounded to, and a copy with a gap line.
#ifndef TCUDV_HOST_INIT_FILE_H
#define TCUDV_HOST_INIT_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tcudv::host {

// The names the driver tries, in its order: TCUDV05.INT, TCUDV5.INT, TCUDV.INT
// (a name longer than 15 characters is left out, as the driver leaves it out).
std::vector<std::string> InitFileNames(uint32_t instance);

struct FoundInitFile {
  std::string name;
  std::string content;
};

// The first of those names that opens in the current directory, as the driver reads it.
std::optional<FoundInitFile> FindInitFile(uint32_t instance);

// The decimals the driver gives a node's parameter (0 to 27) after reading content
// (empty: no file): the parameter's default, then the file's lines in order.
unsigned DecimalsOf(const std::string& content, uint32_t node, uint32_t param);

// content with "IFG = gap" as its last line, so that it decides the gap.
std::string WithGap(const std::string& content, uint16_t gapMs);

}  // namespace tcudv::host

#endif
