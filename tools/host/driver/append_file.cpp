/*
 * Opens the new file before closing the held one, so a failed open leaves the previous file in
 * place.
 */
#include "driver/append_file.h"

#include <cerrno>
#include <cstring>

namespace tcudv::host {

bool AppendTo(const std::string& path, std::FILE*& held, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  if (held != nullptr) std::fclose(held);
  held = file;
  return true;
}

}  // namespace tcudv::host
