/*
 * Tracks what a private directory holds so that both an orderly end and an ending at once remove
 * it. Each path is put on the abrupt-exit list as soon as it exists; the destructor removes the
 * entries latest first, then the directory, taking each off that list.
 */
#include "platform/private_directory.h"

#include <cstdio>
#include <utility>

#include "platform/interrupt.h"

namespace tcudv::host {

PrivateDirectory::PrivateDirectory(std::string path) : path_(std::move(path)) {
  RemoveAtAbruptExit(path_);
}

PrivateDirectory::~PrivateDirectory() {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    RemovePathNow(entry->c_str());
    ForgetAtAbruptExit(*entry);
  }
  RemovePathNow(path_.c_str());
  ForgetAtAbruptExit(path_);
}

void PrivateDirectory::Remember(const std::string& path) {
  entries_.push_back(path);
  RemoveAtAbruptExit(path);
}

bool PrivateDirectory::PlaceFile(const std::string& name, const std::string& content,
                                 std::string& error) {
  const std::string path = PathOf(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  // Remembered before the write, so a file left half-written by a failed write is still removed.
  Remember(path);
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tcudv::host
