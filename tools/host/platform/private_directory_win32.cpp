/*
 * Makes the private directory under the user's temporary folder on Windows, named "tcudv" and a
 * random number, and removes entries with Win32 calls; PlaceLink always fails with its reason.
 */
#include <windows.h>

#include <random>

#include "platform/private_directory.h"

namespace tcudv::host {

std::unique_ptr<PrivateDirectory> PrivateDirectory::Make(std::string& error) {
  char temp[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof temp, temp);
  // GetTempPathA returns the length without the NUL, or the size it would need when the buffer is
  // too small, so anything above MAX_PATH counts as failure.
  if (length == 0 || length > MAX_PATH) {
    error = "cannot find the directory for temporary files";
    return nullptr;
  }
  std::random_device seed;
  std::mt19937 random(seed());
  // CreateDirectory fails on anything already there.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The temporary path ends in a backslash, so the name is appended directly; the number runs 0
    // to 999999.
    const std::string path = std::string(temp) + "tcudv" + std::to_string(random() % 1000000);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      return std::unique_ptr<PrivateDirectory>(new PrivateDirectory(path));
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = "cannot make a directory for temporary files";
  return nullptr;
}

std::string PrivateDirectory::PathOf(const std::string& name) const {
  return path_ + "\\" + name;
}

bool PrivateDirectory::PlaceLink(const std::string& name, const std::string&, std::string& error) {
  error = "no link " + PathOf(name) + ": port names are not links on Windows";
  return false;
}

void RemovePathNow(const char* path) {
  if (!DeleteFileA(path)) RemoveDirectoryA(path);
}

}  // namespace tcudv::host
