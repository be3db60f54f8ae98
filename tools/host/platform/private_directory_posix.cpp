/*
 * Makes the private directory under /tmp on POSIX and places symlinks in it. Make draws random
 * four-character names until mkdir succeeds, for at most 100 tries; "/tmp/aB3x" has 9 characters,
 * so the link "/tmp/aB3x/p" has 11.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/private_directory.h"

namespace tcudv::host {

std::unique_ptr<PrivateDirectory> PrivateDirectory::Make(std::string& error) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  // sizeof counts the terminating NUL, so indexes run 0 to 61 over the 62 letters and digits.
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  // mkdir fails on anything already there, a planted link included.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = "/tmp/";
    for (int i = 0; i < 4; ++i) path += kLetters[pick(random)];
    if (mkdir(path.c_str(), 0700) == 0) {
      return std::unique_ptr<PrivateDirectory>(new PrivateDirectory(path));
    }
    // Only a name already taken is worth another try; any other failure ends the search with its
    // reason.
    if (errno != EEXIST) {
      error = "cannot make a directory under /tmp: " + std::string(std::strerror(errno));
      return nullptr;
    }
  }
  error = "cannot find a free name for a directory under /tmp";
  return nullptr;
}

std::string PrivateDirectory::PathOf(const std::string& name) const {
  return path_ + "/" + name;
}

bool PrivateDirectory::PlaceLink(const std::string& name, const std::string& target,
                                 std::string& error) {
  const std::string path = PathOf(name);
  if (symlink(target.c_str(), path.c_str()) != 0) {
    error = "cannot make the link " + path + ": " + std::strerror(errno);
    return false;
  }
  Remember(path);
  return true;
}

void RemovePathNow(const char* path) {
  // A file or link goes with unlink; only when that fails is the path tried as an empty directory.
  if (unlink(path) != 0) rmdir(path);
}

}  // namespace tcudv::host
