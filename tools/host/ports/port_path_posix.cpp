#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ports/port_name.h"
#include "ports/port_path.h"

namespace tcudv::host {
namespace {

bool IsPath(const std::string& name) {
  return name.rfind("/", 0) == 0 || name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0;
}

// The file the driver opens for a name: it takes a name that is not a path as one under /dev.
std::string FileOf(const std::string& name) {
  if (name == "NUL") return "/dev/null";
  return IsPath(name) ? name : "/dev/" + name;
}

std::string Absolute(const std::string& path) {
  if (path.rfind("/", 0) == 0) return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

}  // namespace

std::string PermissionAdvice(bool rootGroup, const std::string& group, bool groupMayUseIt) {
  const std::string denied = "permission denied: your user may not read and write it";
  if (groupMayUseIt && !rootGroup) {
    return denied + "; it belongs to the group '" + group + "' (sudo adduser $USER " + group +
           ", then log in again)";
  }
  // Joining root gives away far more than a port, and a group without access gives nothing.
  const std::string why = rootGroup ? "its group is '" + group + "', which no user should join"
                                    : "nor may its group '" + group + "'";
  return denied + ", " + why +
         "; have the administrator give it to a group for serial ports, as dialout, with a udev "
         "rule (GROUP=\"dialout\", MODE=\"0660\")";
}

DriverPort PreparePort(const std::string& given) {
  DriverPort port;
  if (given.empty()) {
    port.problem = "the port name is empty";
    return port;
  }
  // A relative path would be looked up wherever the driver stands when it opens
  // the port: with --gap, --trace or timing in the tool's private directory.
  if (given.size() <= kMaxPortNameLength && (!IsPath(given) || given[0] == '/')) {
    port.name = given;
    return port;
  }
  const std::string file = FileOf(given);
  char resolved[PATH_MAX];
  if (realpath(file.c_str(), resolved) == nullptr) {
    port.cannotOpen = true;
    port.problem = WhyPortDoesNotOpen(file);
    return port;
  }
  const std::string device = resolved;
  const std::string dev = "/dev/";
  if (device.rfind(dev, 0) == 0 && device.size() - dev.size() <= kMaxPortNameLength) {
    port.name = device.substr(dev.size());
    return port;
  }
  std::string error;
  port.holder = PrivateDirectory::Make(error);
  // The link names the path as given, so a re-open follows the user's links anew.
  if (!port.holder || !port.holder->PlaceLink("p", Absolute(file), error)) {
    port.problem = "the port name has more than " + std::to_string(kMaxPortNameLength) +
                   " characters, and " + error;
    port.holder.reset();
    return port;
  }
  port.name = port.holder->PathOf("p");
  return port;
}

std::string WhyPortDoesNotOpen(const std::string& driverName) {
  const std::string file = FileOf(driverName);
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::string("it cannot be looked at: ") + std::strerror(errno);
    char target[4096];
    const ssize_t length = readlink(file.c_str(), target, sizeof target - 1);
    if (length > 0) {
      return "it is a link to " + std::string(target, static_cast<size_t>(length)) +
             ", which does not exist";
    }
    return "it does not exist";
  }
  const int fd = open(file.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) {
      return PermissionAdvice(info.st_gid == 0, GroupName(info.st_gid),
                              (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP));
    }
    if (errno == EBUSY) return "it is in use by another program";
    return std::string("it does not open: ") + std::strerror(errno);
  }
  std::string why;
  if (isatty(fd) != 1) {
    why = "it is not a terminal device";
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = "it is in use by another program";
  } else {
    why = "the driver could not set it up (--log shows the driver's messages)";
  }
  close(fd);
  return why;
}

}  // namespace tcudv::host
