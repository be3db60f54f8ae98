/*
 * Lists the file names the driver tries for an instance, reads the first that opens here, and
 * appends the tool's lines to it.
 */
#include "driver/init_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace tcudv::host {
namespace {

constexpr size_t kMaxFileName = 15;

}  // namespace

std::vector<std::string> InitFileNames(uint32_t instance) {
  std::vector<std::string> names;
  // Instance 5 gives TCUDV05.INT, TCUDV5.INT, TCUDV.INT; from 10 on both numbered formats give one
  // name, e.g. TCUDV12.INT twice.
  for (const char* format : {"TCUDV%02u.INT", "TCUDV%01u.INT", "TCUDV.INT"}) {
    char name[32];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(instance));
    // Names up to 15 characters stay, so numbered names remain for instances up to 999999.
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

std::string WithLines(const std::string& content, const std::vector<std::string>& lines) {
  // Whatever stands after an end-of-file byte the driver never reads.
  std::string text = content.substr(0, content.find('\x1a'));
  // Empty content gets no newline, so the result then starts with the lines.
  if (!text.empty() && text.back() != '\n') text += '\n';
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace tcudv::host
