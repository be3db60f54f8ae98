// The plain words for a failed read or write, from the lines the driver logged
// during that call, exactly as the driver writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gates/call_reasons.h"
#include "ldi.h"

namespace tcudv::host {
namespace {

// One read or write call: a label, the driver's result code, the lines the driver logged during
// that call, and the reason text expected from them.
struct ReasonCase {
  const char* what;
  int32_t result;
  std::vector<std::string> lines;
  std::string reason;
};

TEST(CallReasons, AReadSaysWhyFromTheDriversLines) {
  // Gate 0 lines are attempts at TMP and gate 2 lines attempts at the requested parameter. A "Test
  // request error" line switches the wording to "SET asked once, then TMP 3 times as the node
  // test"; without it the reason just counts tries. A refusal after unanswered attempts says the
  // node answers but not this parameter, while a failure says it gives no answer. Only the last
  // attempt decides the wording, so invalid, then error, then send error reads as an unsent frame.
  // Late-byte lines count only when they come after a frame; a possible answer to an earlier frame
  // counts only on the final attempts.
  const ReasonCase cases[] = {
      {"not readable",
       LDI_REFUSED,
       {"LDIYY> Gate 16 cannot be read.", "LDIYY> SingleRead(), ret val is 1"},
       "cannot be read"},
      {"parameter unanswered while TMP answers",
       LDI_REFUSED,
       {"LDIYY> DoRead() Read reply error retry 2 for gate 2",
        "LDIYY> DoRead() Read reply error retry 3 for gate 2", "LDIYY> SingleRead(), ret val is 1"},
       "node 05 answers, but not this parameter"},
      {"a refusal the driver gives no reason for",
       LDI_REFUSED,
       {"LDIYY> SingleRead(), ret val is 1"},
       "refused without a reason from the controller or the driver"},
      {"dead node, after the node test",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0",
        "LDIYY> DoRead() Test request error = PLC-comm. error",
        "LDIYY> SingleRead(), ret val is 2"},
       "no answer from node 05 (SET asked once, then TMP 3 times as the node test)"},
      {"replies to the node test that could not be used",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply invalid retry 1", "LDIYY> DoRead() Read reply invalid retry 2",
        "LDIYY> DoRead() Read reply invalid retry 3",
        "LDIYY> DoRead() Test request error = PLC-comm. error"},
       "the replies of node 05 could not be used (SET asked once, then TMP 3 times as the node "
       "test; check the baud rate, data bits and parity)"},
      {"dead node, TMP itself",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0", "LDIYY> SingleRead(), ret val is 2"},
       "no answer from node 05 (3 tries)"},
      {"unusable replies",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply invalid retry 1", "LDIYY> DoRead() Read reply invalid retry 2",
        "LDIYY> DoRead() Read reply invalid retry 3", "LDIYY> SingleRead(), ret val is 2"},
       "the replies of node 05 could not be used (3 tries; check the baud rate, data bits and "
       "parity)"},
      {"the last attempt decides",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply invalid retry 1",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Send request error retry 3 for gate 0"},
       "the frame could not be sent (3 tries)"},
      {"a line failure the driver gives no reason for",
       LDI_FAILED,
       {},
       "a line failure without a reason from the driver"},
      {"replies too late to be believed, after the node test found the node",
       LDI_REFUSED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> DoRead() Reply may answer an earlier frame, retry 2 for gate 2",
        "LDIYY> DoRead() Reply may answer an earlier frame, retry 3 for gate 2",
        "LDIYY> SingleRead(), ret val is 1"},
       "the replies came too late to prove they are node 05's"},
      {"TMP's replies too late to be believed",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> DoRead() Reply may answer an earlier frame, retry 2 for gate 0",
        "LDIYY> DoRead() Reply may answer an earlier frame, retry 3 for gate 0",
        "LDIYY> SingleRead(), ret val is 2"},
       "the replies came too late to prove they are node 05's"},
      {"parameter unanswered in time while replies came late",
       LDI_REFUSED,
       {"LDIYY> DoRead() Read reply error retry 2 for gate 2",
        "LDIYY> AwaitQuietLine() replies come 199 ms after their frame",
        "LDIYY> AwaitQuietLine() late bytes discarded: 6",
        "LDIYY> DoRead() Read reply error retry 3 for gate 2", "LDIYY> SingleRead(), ret val is 1"},
       "node 05 answers, but not in time (replies came late)"},
      {"no answer in time, replies late",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> AwaitQuietLine() late bytes discarded: 5",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0", "LDIYY> SingleRead(), ret val is 2"},
       "no answer in time from node 05 (3 tries; replies came late)"},
      {"no answer in time to the node test, replies late",
       LDI_FAILED,
       {"LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> AwaitQuietLine() late bytes discarded: 5",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0",
        "LDIYY> DoRead() Test request error = PLC-comm. error"},
       "no answer in time from node 05 (SET asked once, then TMP 3 times as the node test; "
       "replies came late)"},
      {"late bytes before the first frame are an earlier call's",
       LDI_FAILED,
       {"LDIYY> AwaitQuietLine() late bytes discarded: 5",
        "LDIYY> DoRead() Read reply error retry 1 for gate 0",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0"},
       "no answer from node 05 (3 tries)"},
      {"a late reply before a last attempt with no reply",
       LDI_FAILED,
       {"LDIYY> DoRead() Reply may answer an earlier frame, retry 1 for gate 0",
        "LDIYY> DoRead() Read reply error retry 2 for gate 0",
        "LDIYY> DoRead() Read reply error retry 3 for gate 0"},
       "no answer from node 05 (3 tries)"},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every read case asks node 5 for SET: the node appears as "05", and SET is named in the
    // node-test wording.
    EXPECT_EQ(ReadReason(c.result, c.lines, 5, "SET"), c.reason);
  }
}

// Late lines heard before a read's first frame answer an earlier call's
// frames; after a failed attempt they may answer the read's own.
TEST(CallReasons, LateLinesAreToldApartByTheFramesBeforeThem) {
  // The three log lines are reused across the cases: the measured lateness, the count of discarded
  // late bytes, and an attempt with no reply.
  const char figure[] = "LDIYY> AwaitQuietLine() replies come 199 ms after their frame";
  const char bytes[] = "LDIYY> AwaitQuietLine() late bytes discarded: 5";
  const char noReply[] = "LDIYY> DoRead() Read reply error retry 1 for gate 0";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    // beforeFirstFrame: late lines came before any frame of this read went out; afterAFrame: late
    // lines followed an attempt that sent a frame.
    bool before;
    bool after;
  } cases[] = {
      {"none", {noReply, "LDIYY> SingleRead(), ret val is 2"}, false, false},
      {"before the first frame", {figure, bytes}, true, false},
      {"after a frame without a reply", {noReply, bytes}, false, true},
      {"after a reply that could not be used",
       {"LDIYY> DoRead() Read reply invalid retry 1", bytes},
       false,
       true},
      {"after a reply that may answer an earlier frame",
       {"LDIYY> DoRead() Reply may answer an earlier frame, retry 1 for gate 0", bytes},
       false,
       true},
      {"after a frame that was not sent",
       {"LDIYY> DoRead() Send request error retry 1 for gate 0", bytes},
       true,
       false},
      {"both", {bytes, noReply, figure}, true, true},
  };
  // A send error does not count as a frame, so late bytes after it still fall before the first
  // frame. A missing reply, an invalid reply, or a reply that may answer an earlier frame each
  // make later late lines count as after a frame. The two flags can both be set, as in "both".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LateLines late = WhenLateLinesCame(c.lines);
    EXPECT_EQ(late.beforeFirstFrame, c.before);
    EXPECT_EQ(late.afterAFrame, c.after);
  }
}

TEST(CallReasons, AWriteSaysWhyFromTheDriversLines) {
  const struct {
    ReasonCase c;
    // digits is the width the write reason names: 4 gives "4 digits" and 1 gives the singular "1
    // digit".
    unsigned digits;
  } cases[] = {
      {{"not writable",
        LDI_REFUSED,
        {"LDIYY> Gate 0 cannot be written.", "LDIYY> SingleWrite() , ret val is 1 block '01TMP'"},
        "cannot be written"},
       4},
      {{"too wide",
        LDI_REFUSED,
        {"LDIYY> Value doesn't fitt in width."},
        "does not fit in 4 digits"},
       4},
      {{"too wide for a control value",
        LDI_REFUSED,
        {"LDIYY> Value doesn't fitt in width."},
        "does not fit in 1 digit"},
       1},
      {{"no reason", LDI_REFUSED, {}, "refused without a reason from the driver"}, 4},
      {{"send failed",
        LDI_FAILED,
        {"LDIYY> Send() Unable to send message.", "LDIYY> DoWrite() Send request error retry 1"},
        "the frame could not be sent (3 tries)"},
       4},
      {{"output stuck",
        LDI_FAILED,
        {"LDIYY> Send() Output queue did not empty in time, frame abandoned.",
         "LDIYY> DoWrite() Send request error retry 3"},
        "the port did not send the frame in time (3 tries)"},
       4},
  };
  // A single "Send request error retry 1" line still yields "3 tries", so the try count in a write
  // reason is not read from the retry number.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.c.what);
    // WriteReason takes only the result code, the lines and the width; unlike ReadReason it is
    // given no node or parameter.
    EXPECT_EQ(WriteReason(each.c.result, each.c.lines, each.digits), each.c.reason);
  }
}

}  // namespace
}  // namespace tcudv::host
