// A directory of the tool's own, which only this user may enter, for the
// short port link and the initialisation file made for --gap. What it holds
// is removed with it, also when a second Ctrl-C ends the tool at once.
#ifndef TCUDV_HOST_PRIVATE_DIRECTORY_H
#define TCUDV_HOST_PRIVATE_DIRECTORY_H

#include <memory>
#include <string>
#include <vector>

namespace tcudv::host {

class PrivateDirectory {
 public:
  // On POSIX a name of 4 characters under /tmp (mode 0700), so that a link in
  // it fits the driver's 11 characters; on Windows one under the user's TEMP.
  static std::unique_ptr<PrivateDirectory> Make(std::string& error);
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::string& Path() const { return path_; }
  // The path of name inside it.
  std::string PathOf(const std::string& name) const;
  bool PlaceFile(const std::string& name, const std::string& content, std::string& error);
  // POSIX only: a symlink name -> target.
  bool PlaceLink(const std::string& name, const std::string& target, std::string& error);

 private:
  explicit PrivateDirectory(std::string path);
  void Remember(const std::string& path);

  std::string path_;
  std::vector<std::string> entries_;
};

// Removes one file, link or empty directory with async-signal-safe calls only.
void RemovePathNow(const char* path);

}  // namespace tcudv::host

#endif
