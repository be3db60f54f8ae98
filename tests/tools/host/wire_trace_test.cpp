// The driver's trace lines as the tool reads and shows them, and what timing
// makes of the reply times.
#include "driver/wire_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/reply_timing.h"

namespace tcudv::host {
namespace {

using Kind = TraceEvent::Kind;

// Each line becomes an event holding its kind, its quoted text still escaped as written, a time in
// ms, and a flag that is true only when the time counts from the open rather than from the frame.
// The shown text puts the elapsed time right-aligned in seven columns, then a fixed-width label.
// In the incomplete case an escaped quote inside the text does not end the text.
TEST(WireTrace, TheDriversLinesAndHowTheyAreShown) {
  const struct {
    const char* line;
    TraceEvent event;
    const char* shown;  // at 1234 ms since the command started
  } cases[] = {
      {R"(LDIYY> Trace sent "N01TB*")",
       {Kind::kSent, "N01TB*", 0, false},
       R"(   1234 ms  sent      "N01TB*")"},
      {R"(LDIYY> Trace read " 21\r\n" 30 ms after the frame)",
       {Kind::kRead, R"( 21\r\n)", 30, false},
       R"(   1234 ms  read      " 21\r\n"  30 ms after the frame)"},
      {R"(LDIYY> Trace read incomplete " 1\"\\\x02" 7 ms after the frame)",
       {Kind::kIncomplete, R"( 1\"\\\x02)", 7, false},
       R"(   1234 ms  partial   " 1\"\\\x02"  7 ms after the frame)"},
      {R"(LDIYY> Trace echo "N01TB*" 2 ms after the frame)",
       {Kind::kEcho, "N01TB*", 2, false},
       R"(   1234 ms  echo      "N01TB*"  2 ms after the frame)"},
      {R"(LDIYY> Trace discarded " 99\r\n" 150 ms after the frame)",
       {Kind::kDiscarded, R"( 99\r\n)", 150, false},
       R"(   1234 ms  DISCARDED " 99\r\n"  150 ms after the frame)"},
      {R"(LDIYY> Trace discarded "x" 40 ms after the open)",
       {Kind::kDiscarded, "x", 40, true},
       R"(   1234 ms  DISCARDED "x"  40 ms after the open)"},
      {"LDIYY> Trace read nothing in 40 ms",
       {Kind::kNothing, "", 40, false},
       "   1234 ms  nothing read in 40 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<TraceEvent> event = ParseTraceLine(c.line);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(*event, c.event);
    // 1234 is the elapsed time since the command started, which every expected line begins with.
    EXPECT_EQ(TraceText(*event, 1234), c.shown);
  }
}

// Each of these is refused as a whole: a line that is not a trace line, a sent line with a time
// after it, a missing or overlong time, a missing closing quote, and a misspelt "frame".
TEST(WireTrace, OtherLinesAreNoTrace) {
  for (const char* line : {
           "LDIYY> Send() Unable to send message.",
           R"(LDIYY> Trace sent "N01TB*" 5 ms after the frame)",
           R"(LDIYY> Trace read " 21\r\n" ms after the frame)",
           R"(LDIYY> Trace read " 21\r\n 30 ms after the frame)",
           R"(LDIYY> Trace read " 21\r\n" 30 ms after the fram)",
           "LDIYY> Trace read nothing in 99999999999 ms",
           "LDIYY> Trace read nothing in ms",
           R"(LDIYY> Trace sent "N01TB*)",
       }) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseTraceLine(line).has_value());
  }
}

// Only complete reads give reply times, in the order they came: 62, 58, 61, 64. Sent, discarded,
// partial, echo and nothing events are all dropped, whatever times they carry.
TEST(ReplyTiming, TheFiguresOfTheLinesRead) {
  const std::vector<TraceEvent> events = {
      {Kind::kSent, "N01TA*", 0, false},        {Kind::kRead, " 21\r\n", 62, false},
      {Kind::kDiscarded, " 9\r\n", 300, false}, {Kind::kIncomplete, " 2", 70, false},
      {Kind::kEcho, "N01TA*", 1, false},        {Kind::kRead, " 21\r\n", 58, false},
      {Kind::kNothing, "", 40, false},          {Kind::kRead, " 21\r\n", 61, false},
      {Kind::kRead, " 21\r\n", 64, false},
  };
  const std::vector<uint32_t> times = ReplyTimes(events);
  EXPECT_EQ(times, (std::vector<uint32_t>{62, 58, 61, 64}));
  // Of an even count the lower middle one.
  EXPECT_EQ(FiguresOf(times), (ReplyFigures{58, 61, 64, 4}));
  EXPECT_EQ(FiguresOf({7}), (ReplyFigures{7, 7, 7, 1}));
  // No times give no figures at all, rather than figures of zero.
  EXPECT_FALSE(FiguresOf({}).has_value());
}

}  // namespace
}  // namespace tcudv::host
