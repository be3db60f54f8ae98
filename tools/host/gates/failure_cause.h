// Why a port call failed, as the driver told it ("LDIYY> Send() cause: write:
// EIO (Input/output error)"), added to the tool's reason for a failed call.
#ifndef TCUDV_HOST_FAILURE_CAUSE_H
#define TCUDV_HOST_FAILURE_CAUSE_H

#include <string>
#include <vector>

namespace tcudv::host {

// The reason, and the last cause the driver's lines tell: "the frame could not
// be sent (3 tries); the system said: write: EIO (Input/output error)".
std::string WithCause(std::string reason, const std::vector<std::string>& lines);

}  // namespace tcudv::host

#endif
