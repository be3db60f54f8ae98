// From the port a user names to the name the driver's start-up record can
// carry (11 characters), and why a port does not open.
#ifndef TCUDV_HOST_PORT_PATH_H
#define TCUDV_HOST_PORT_PATH_H

#include <memory>
#include <string>

#include "platform/private_directory.h"

namespace tcudv::host {

struct DriverPort {
  std::string name;                          // for the start-up record; empty on error
  std::string problem;                       // why there is none
  bool cannotOpen = false;                   // the problem is that the port cannot be opened
  std::unique_ptr<PrivateDirectory> holder;  // keeps a short link for as long as it lives
};

// A name that fits is passed as it is, so that every open (a re-open too)
// follows the user's links anew. On POSIX a longer one is resolved: a device
// under /dev whose name there fits is given by that name ("ttyUSB0"), any
// other path through a short link in a private directory.
DriverPort PreparePort(const std::string& given);

// Looks at the port the driver was given and names why it did not open:
// "it does not exist", "permission denied ...", "it is in use by another
// program", "it is not a terminal device", or what else is known.
std::string WhyPortDoesNotOpen(const std::string& driverName);

// The words for a port the user may not open: join its group when that group
// may read and write it, and never when it is root's group (rootGroup) or
// may not (groupMayUseIt false).
std::string PermissionAdvice(bool rootGroup, const std::string& group, bool groupMayUseIt);

}  // namespace tcudv::host

#endif
