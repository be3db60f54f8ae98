// The system's cause of a failed port call, added to the tool's reason.
#include "gates/failure_cause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tcudv::host {
namespace {

TEST(FailureCause, TheLastCauseTheDriverToldFollowsTheReason) {
  const std::string reason = "the frame could not be sent (3 tries)";
  const struct {
    std::vector<std::string> lines;
    std::string expected;
  } cases[] = {
      {{"LDIYY> Send() Unable to send message.",
        "LDIYY> DoRead() Send request error retry 1 for gate 2"},
       reason},
      {{"LDIYY> Send() Unable to send message.",
        "LDIYY> Send() cause: write: EIO (Input/output error)",
        "LDIYY> DoRead() Send request error retry 1 for gate 2"},
       reason + "; the system said: write: EIO (Input/output error)"},
      {{"LDIYY> Send() cause: write: EIO (Input/output error)",
        "LDIYY> AwaitQuietLine() cause: read: ENXIO (No such device or address)"},
       reason + "; the system said: read: ENXIO (No such device or address)"},
      // RTS failed, and the frame went all the same: that is not why the call failed.
      {{"LDIYY> Send() EscapeCommFunction() failed",
        "LDIYY> Send() cause: EscapeCommFunction(SETRTS): ERROR_NOT_SUPPORTED",
        "LDIYY> DoRead() Read reply error retry 1 for gate 0"},
       reason},
      {{"LDIYY> ReadReply() cause: read: EIO (Input/output error)",
        "LDIYY> Send() EscapeCommFunction() failed",
        "LDIYY> Send() cause: EscapeCommFunction(CLRRTS): ERROR_NOT_SUPPORTED"},
       reason + "; the system said: read: EIO (Input/output error)"},
      // A trace line's bytes may hold anything: only the driver's own line counts.
      {{R"(LDIYY> Trace read incomplete "x() cause: y" 3 ms after the frame)"}, reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(WithCause(reason, c.lines), c.expected);
  }
}

}  // namespace
}  // namespace tcudv::host
