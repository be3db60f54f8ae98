// Temporary directories for tests, and reading back what was written there.
#ifndef TCUDVNT_TESTS_SUPPORT_TEMP_DIRECTORY_H
#define TCUDVNT_TESTS_SUPPORT_TEMP_DIRECTORY_H

#include <filesystem>
#include <string>
#include <vector>

namespace tcudv::test {

// A fresh empty directory under `base`, kept after the test for a look at
// what was left there; empty when none can be made.
std::string MakeTempDirectory(const std::string& stem, const std::filesystem::path& base =
                                                           std::filesystem::temp_directory_path());

// A fresh empty directory made the current one for the life of the object,
// then removed.
class TempCurrentDirectory {
 public:
  TempCurrentDirectory();
  ~TempCurrentDirectory();
  TempCurrentDirectory(const TempCurrentDirectory&) = delete;
  TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

  // Writes the bytes exactly as given, in the current directory.
  static void Write(const std::string& name, const std::string& bytes);

 private:
  std::filesystem::path previous;
  std::filesystem::path path;
};

// The lines of a text file.
std::vector<std::string> FileLines(const std::string& path);

}  // namespace tcudv::test

#endif
