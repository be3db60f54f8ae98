/*
 * Finds the instance's initialisation file by the names the driver tries, and reads the decimals a
 * node's parameter is given from its lines. WithGap makes a copy whose last line sets the gap. The
 * file is read in binary, so Lines itself turns CR LF into LF and stops at 0x1A.
 */
#include "init_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "parameter_facts.h"

namespace tcudv::host {
namespace {

constexpr size_t kMaxLine = 255;
constexpr size_t kMaxFileName = 15;

// The file's lines as text mode reads them: CR LF ends a line, 0x1A the file,
// and a line longer than 255 characters comes in pieces.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < content.size() && content[i] != '\x1a'; ++i) {
    const char c = content[i];
    // The CR of a CR LF pair is dropped, and the LF kept ends the line.
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    line += c;
    if (c == '\n' || line.size() == kMaxLine) {
      lines.push_back(line);
      line.clear();
    }
  }
  // A last line without LF still counts.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> InitFileNames(uint32_t instance) {
  std::vector<std::string> names;
  // For instance 5 these give TCUDV05.INT, TCUDV5.INT and TCUDV.INT. From 10 on, the first two are
  // the same name.
  for (const char* format : {"TCUDV%02u.INT", "TCUDV%01u.INT", "TCUDV.INT"}) {
    char name[32];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(instance));
    // TCUDV and .INT take 9 characters, so a number of up to 6 digits fits.
    if (std::string(name).size() <= kMaxFileName) names.push_back(name);
  }
  return names;
}

std::optional<FoundInitFile> FindInitFile(uint32_t instance) {
  for (const std::string& name : InitFileNames(instance)) {
    std::ifstream file(name, std::ios::binary);
    if (!file) continue;
    return FoundInitFile{name, std::string(std::istreambuf_iterator<char>(file), {})};
  }
  return std::nullopt;
}

unsigned DecimalsOf(const std::string& content, uint32_t node, uint32_t param) {
  // A parameter outside the table gets 0 decimals.
  if (param >= kParameterCount) return 0;
  unsigned decimals = kParameters[param].defaultDecimals;
  // The same formatted-input rules the driver matches each line with.
  for (const std::string& line : Lines(content)) {
    unsigned lineNode = 0, value = 0;
    bool matched = false;
    // A line counts for a parameter only with node under 100 and decimals under 4. A later
    // matching line overrides an earlier one: "SET 05 = 2" after "SET 05 = 1" gives node 5's SET 2
    // decimals.
    for (size_t p = 0; p < kParameterCount && !matched; ++p) {
      const std::string format = std::string(kParameters[p].mnemonic) + " %u = %u";
      if (std::sscanf(line.c_str(), format.c_str(), &lineNode, &value) == 2 && lineNode < 100 &&
          value < 4) {
        matched = true;
        if (p == param && lineNode == node) decimals = value;
      }
    }
    // A RESOLUTION line is tried only when no parameter's form matched.
    if (matched) continue;
    if (std::sscanf(line.c_str(), "RESOLUTION %u = %u", &lineNode, &value) == 2 && lineNode < 100 &&
        value < 4 && lineNode == node && kParameters[param].followsResolutionLine) {
      decimals = value;
    }
  }
  return decimals;
}

std::string WithGap(const std::string& content, uint16_t gapMs) {
  // Whatever stands after an end-of-file byte the driver never reads.
  std::string text = content.substr(0, content.find('\x1a'));
  // A newline is added so the gap line stands on its own line. Empty content becomes only "IFG =
  // 50\n" for 50 ms.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text + "IFG = " + std::to_string(gapMs) + "\n";
}

}  // namespace tcudv::host
