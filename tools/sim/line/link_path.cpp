#include "sim/line/link_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tcudv::sim {

namespace {

// What a link of ours points to: a pseudo-terminal's slave.
bool IsSlavePath(const std::string& path) {
  constexpr std::string_view kPts = "/dev/pts/";
  return path.size() > kPts.size() && path.compare(0, kPts.size(), kPts) == 0 &&
         path.find_first_not_of("0123456789", kPts.size()) == std::string::npos;
}

// Empty when link may be (re)placed: it does not exist, or it is a link of
// ours whose pseudo-terminal is gone. Otherwise why it is left alone.
std::string LinkProblem(const std::string& link) {
  struct stat existing {};
  if (lstat(link.c_str(), &existing) != 0) return {};
  if (!S_ISLNK(existing.st_mode)) return link + " exists and is no symlink; it is left alone";
  char points[4096];
  const ssize_t length = readlink(link.c_str(), points, sizeof points - 1);
  const std::string target(points, length > 0 ? static_cast<size_t>(length) : 0);
  if (!IsSlavePath(target)) {
    return link + " is a link to " + target + ", not one a simulator placed; it is left alone";
  }
  struct stat live {};
  if (stat(link.c_str(), &live) == 0) {
    return link + " is a link to " + target +
           ", which is live: another simulator (or a terminal) holds it; it is left alone";
  }
  return {};
}

}  // namespace

bool PlaceLink(const std::string& link, const std::string& target, std::string& error) {
  error = LinkProblem(link);
  if (!error.empty()) return false;
  // A new link beside the old one, renamed over it, so the path never goes missing.
  const std::string temporary = link + ".tcudv-sim-" + std::to_string(getpid());
  if (symlink(target.c_str(), temporary.c_str()) != 0 ||
      std::rename(temporary.c_str(), link.c_str()) != 0) {
    error = "cannot place the link " + link + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

void RemoveLink(const std::string& link, const std::string& target) {
  char points[4096];
  const ssize_t length = readlink(link.c_str(), points, sizeof points);
  if (length > 0 && static_cast<size_t>(length) < sizeof points &&
      target == std::string(points, static_cast<size_t>(length))) {
    unlink(link.c_str());
  }
}

}  // namespace tcudv::sim
