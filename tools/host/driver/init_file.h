// The instance's initialisation file as the driver finds it, and the copy
// with the lines that --gap and --trace give the driver. The tool reads nothing else of
// it: the decimals it sets are read from the workspace after ColdStart.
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

// content with these lines last, so that they decide: "IFG = 20" for --gap,
// "TRACE = 1" for --trace.
std::string WithLines(const std::string& content, const std::vector<std::string>& lines);

}  // namespace tcudv::host

#endif
