/*
 * Makes uniquely named directories with mkdtemp, and builds on that an object that makes one of
 * them the current directory, then restores the previous directory and removes the new one when it
 * is destroyed.
 */
#include "support/temp_directory.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

namespace tcudv::test {

std::string MakeTempDirectory(const std::string& stem, const std::filesystem::path& base) {
  // The stem "sim" under /tmp gives "/tmp/tcudvnt_sim_XXXXXX", and mkdtemp rewrites the last six
  // characters in place.
  std::string pattern = (base / ("tcudvnt_" + stem + "_XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The previous directory is taken before any change, so the destructor can return to it.
TempCurrentDirectory::TempCurrentDirectory() : previous(std::filesystem::current_path()) {
  const std::string made = MakeTempDirectory("cwd");
  if (made.empty()) {
    throw std::filesystem::filesystem_error("mkdtemp", std::make_error_code(std::errc::io_error));
  }
  path = made;
  std::filesystem::current_path(path);
}

TempCurrentDirectory::~TempCurrentDirectory() {
  std::filesystem::current_path(previous);
  // Removal errors are ignored so that the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void TempCurrentDirectory::Write(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace tcudv::test
