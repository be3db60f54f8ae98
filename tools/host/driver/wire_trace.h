// The wire trace as the user reads it: the driver's "LDIYY> Trace ..." lines,
// each with the milliseconds since the command started added, on stderr or in
// the --trace-file; and what timing takes from them.
#ifndef TCUDV_HOST_WIRE_TRACE_H
#define TCUDV_HOST_WIRE_TRACE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcudv::host {

// One of the driver's trace lines.
struct TraceEvent {
  enum class Kind { kSent, kRead, kIncomplete, kEcho, kDiscarded, kNothing };
  Kind kind = Kind::kSent;
  std::string bytes;       // as the driver escaped them
  uint32_t ms = 0;         // after the frame (kNothing: the wait)
  bool afterOpen = false;  // kDiscarded: before the first frame since the port opened
  bool operator==(const TraceEvent&) const = default;
};

// The event of a driver's line; none for a line that is no trace line.
std::optional<TraceEvent> ParseTraceLine(std::string_view line);

// "  1234 ms  read      \" 21\\r\\n\"  30 ms after the frame"
std::string TraceText(const TraceEvent& event, uint64_t sinceStartMs);

// The command starts now: the times of the trace count from here.
void StartCommandClock();

// Shows the trace on stderr, or appends it to the file at path (with a first
// line naming the command) when path is not empty. False, with error, when the
// file cannot be opened for appending.
bool ShowWireTrace(const std::string& path, const std::string& command, std::string& error);

// Whether the trace is shown: the driver's trace lines are then not shown again by --log.
bool WireTraceShown();

// Takes one of the driver's lines: a trace line is shown when the trace is,
// and kept when events are; false for any other line.
bool TakeTraceLine(const char* text);

// From now on trace events are kept for TakeTraceEvents (and not before: a
// long poll with the trace shown keeps nothing).
void KeepTraceEvents();

// The trace events kept since the last call.
std::vector<TraceEvent> TakeTraceEvents();

}  // namespace tcudv::host

#endif
