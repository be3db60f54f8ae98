// The time-out the tool advises when replies come late, sized from the
// lateness the driver measured, and the driver's lines it reads that from.
#include "driver/timeout_advice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tcudv::host {
namespace {

TEST(TimeoutAdvice, TheFigureIsReadFromTheDriversLineAlone) {
  const struct {
    const char* line;
    std::optional<uint32_t> figure;
  } cases[] = {
      {"LDIYY> AwaitQuietLine() replies come 203 ms after their frame", 203},
      {"LDIYY> ReadReply() replies come 59 ms after their frame", 59},
      {"LDIYY> AwaitQuietLine() late bytes discarded: 5", std::nullopt},
      {"LDIYY> ReadReply() 16 first replies in time: the late window is back to 95 ms",
       std::nullopt},
      {"LDIYY> AwaitQuietLine() replies come late: a quiet line before every frame", std::nullopt},
      {"LDIYY> AwaitQuietLine() replies come 203 ms after their frame and more", std::nullopt},
      {"LDIYY> AwaitQuietLine() replies come -5 ms after their frame", std::nullopt},
      {"LDIYY> AwaitQuietLine() replies come 99999999999 ms after their frame", std::nullopt},
      {"LDIYY> AwaitQuietLine() replies come  ms after their frame", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LatenessFigure(c.line), c.figure) << c.line;
}

// The largest figure told wins: the driver tells it again only when it grows.
TEST(TimeoutAdvice, LinesAddUpToWhatWasHeard) {
  const struct {
    const char* what;
    std::vector<const char*> lines;
    bool heard;
    uint32_t figure;
  } cases[] = {
      {"no late line",
       {"LDIYY> ColdStart() installation OK!",
        "LDIYY> DoRead() Read reply error retry 1 for gate 0"},
       false,
       0},
      {"bytes discarded, no figure", {"LDIYY> AwaitQuietLine() late bytes discarded: 5"}, true, 0},
      {"a figure, then a larger one, then bytes",
       {"LDIYY> AwaitQuietLine() replies come 199 ms after their frame",
        "LDIYY> AwaitQuietLine() replies come 260 ms after their frame",
        "LDIYY> AwaitQuietLine() late bytes discarded: 6"},
       true,
       260},
      {"a smaller figure after a larger one",
       {"LDIYY> AwaitQuietLine() replies come 400 ms after their frame",
        "LDIYY> ReadReply() replies come 150 ms after their frame"},
       true,
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LateReplies late;
    for (const char* line : c.lines) late.Take(line);
    EXPECT_EQ(late.heard, c.heard);
    EXPECT_EQ(late.figureMs, c.figure);
  }
}

// A quarter above the larger of the figure and the time-out that failed, at
// least 15 ms above, in whole 10 ms, never beyond the driver's 600000 ms.
TEST(TimeoutAdvice, TheTimeoutAdvisedIsComfortablyAboveTheFigure) {
  const struct {
    uint32_t figure;
    uint32_t timeout;
    uint32_t advised;
  } cases[] = {
      {200, 40, 250},
      {203, 40, 260},
      {150, 100, 190},  // not two and a half times the
                        // time-out in force
      {56, 40, 80},     // the 15 ms floor: a quarter of 56 is 14
      {30, 10, 50},
      {120, 200, 250},  // below the time-out in force: above that one instead
      {1334, 40, 1670},
      {590000, 500000, 600000},
      {700000, 590000, 600000},
      {200, 600000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AdvisedTimeoutMs(c.figure, c.timeout), c.advised)
        << c.figure << " ms late at a " << c.timeout << " ms time-out";
  }
}

TEST(TimeoutAdvice, TheAdviceSaysTheFigureAndTheTimeoutToTry) {
  const struct {
    LateReplies late;
    uint32_t timeout;
    const char* advice;
  } cases[] = {
      {{false, 0}, 40, ""},
      {{true, 203}, 40, "replies come about 200 ms after their frame: try --timeout 260"},
      {{true, 1334}, 40, "replies come about 1330 ms after their frame: try --timeout 1670"},
      {{true, 186}, 100, "replies come about 190 ms after their frame: try --timeout 240"},
      {{true, 0},
       40,
       "bytes came after the 40 ms reply time-out and were discarded: a stray line, or a "
       "controller slower than the time-out"},
      {{true, 650000},
       600000,
       "replies come about 650000 ms after their frame, and the 600000 ms time-out is the "
       "longest there is"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeoutAdvice(c.late, c.timeout), c.advice) << c.late.figureMs;
  }
}

}  // namespace
}  // namespace tcudv::host
