/*
 * Turns the driver's trace lines into TraceEvents and prints each with the milliseconds since the
 * command clock started, on stderr or in the trace file. Once KeepTraceEvents is called they are
 * also kept for TakeTraceEvents. The namespace's globals hold this state for the process:
 * ShowWireTrace sets where lines go, StartCommandClock resets the time base, and TakeTraceLine
 * reads both.
 */
#include "driver/wire_trace.h"

#include <chrono>
#include <cstdio>

#include "common/local_time.h"
#include "driver/append_file.h"

namespace tcudv::host {
namespace {

using Clock = std::chrono::steady_clock;

// Set at static initialisation, so times count from process start until StartCommandClock.
Clock::time_point commandStart = Clock::now();
bool shown = false;
std::FILE* traceFile = nullptr;  // open until the process ends; every line flushed
bool keeping = false;
std::vector<TraceEvent> events;

// The driver's forms, each "LDIYY> Trace " and then these words.
struct Form {
  TraceEvent::Kind kind;
  std::string_view head;  // before the quoted bytes
  std::string_view tail;  // after the number
  bool afterOpen;
};

// Tried in order, first match wins: both discarded forms share a head, and only the tail, " ms
// after the frame" or " ms after the open", tells them apart.
constexpr Form kForms[] = {
    {TraceEvent::Kind::kSent, "sent ", "", false},
    {TraceEvent::Kind::kRead, "read ", " ms after the frame", false},
    {TraceEvent::Kind::kIncomplete, "read incomplete ", " ms after the frame", false},
    {TraceEvent::Kind::kEcho, "echo ", " ms after the frame", false},
    {TraceEvent::Kind::kDiscarded, "discarded ", " ms after the frame", false},
    {TraceEvent::Kind::kDiscarded, "discarded ", " ms after the open", true},
};

constexpr std::string_view kPrefix = "LDIYY> Trace ";
constexpr std::string_view kNothing = "read nothing in ";

// A number and nothing after it but tail.
std::optional<uint32_t> NumberBefore(std::string_view text, std::string_view tail) {
  // At least one character must stand before tail, so an empty number is refused.
  if (text.size() <= tail.size() || !text.ends_with(tail)) return std::nullopt;
  text.remove_suffix(tail.size());
  uint32_t value = 0;
  for (char c : text) {
    // Keeps value * 10 + 9 within uint32_t: the largest number taken is 4294967289.
    if (c < '0' || c > '9' || value > (UINT32_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

// The quoted bytes at the start of text, with their escapes as they stand;
// text is left after the closing quote.
std::optional<std::string> Quoted(std::string_view& text) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  for (size_t i = 1; i < text.size(); ++i) {
    // A backslash skips the next character, so an escaped quote does not close the bytes.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      std::string bytes(text.substr(1, i - 1));
      text.remove_prefix(i + 1);
      return bytes;
    }
  }
  return std::nullopt;
}

std::optional<TraceEvent> Parse(const Form& form, std::string_view rest) {
  if (!rest.starts_with(form.head)) return std::nullopt;
  rest.remove_prefix(form.head.size());
  std::optional<std::string> bytes = Quoted(rest);
  if (!bytes) return std::nullopt;
  TraceEvent event{form.kind, std::move(*bytes), 0, form.afterOpen};
  // Sent lines end at the closing quote; anything after it refuses the form.
  if (form.tail.empty()) return rest.empty() ? std::optional(event) : std::nullopt;
  if (!rest.starts_with(' ')) return std::nullopt;
  const std::optional<uint32_t> ms = NumberBefore(rest.substr(1), form.tail);
  if (!ms) return std::nullopt;
  event.ms = *ms;
  return event;
}

const char* Word(const TraceEvent& event) {
  switch (event.kind) {
    case TraceEvent::Kind::kSent:
      return "sent";
    case TraceEvent::Kind::kRead:
      return "read";
    case TraceEvent::Kind::kIncomplete:
      return "partial";
    case TraceEvent::Kind::kEcho:
      return "echo";
    case TraceEvent::Kind::kDiscarded:
      return "DISCARDED";
    case TraceEvent::Kind::kNothing:
      break;
  }
  return "?";
}

uint64_t SinceStartMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - commandStart).count());
}

}  // namespace

std::optional<TraceEvent> ParseTraceLine(std::string_view line) {
  if (!line.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = line.substr(kPrefix.size());
  // "read nothing in 40 ms" has no quoted bytes, so it is matched before the forms.
  if (rest.starts_with(kNothing)) {
    const std::optional<uint32_t> ms = NumberBefore(rest.substr(kNothing.size()), " ms");
    if (!ms) return std::nullopt;
    return TraceEvent{TraceEvent::Kind::kNothing, "", *ms, false};
  }
  for (const Form& form : kForms) {
    if (std::optional<TraceEvent> event = Parse(form, rest)) return event;
  }
  return std::nullopt;
}

std::string TraceText(const TraceEvent& event, uint64_t sinceStartMs) {
  char head[48];
  const auto since = static_cast<unsigned long long>(sinceStartMs);
  if (event.kind == TraceEvent::Kind::kNothing) {
    std::snprintf(head, sizeof head, "%7llu ms  nothing read in %u ms", since,
                  static_cast<unsigned>(event.ms));
    return head;
  }
  // Words are padded to nine columns, the length of DISCARDED, so the quotes line up.
  std::snprintf(head, sizeof head, "%7llu ms  %-9s ", since, Word(event));
  std::string text = head;
  text += "\"" + event.bytes + "\"";
  if (event.kind == TraceEvent::Kind::kSent) return text;
  return text + "  " + std::to_string(event.ms) + " ms after the " +
         (event.afterOpen ? "open" : "frame");
}

void StartCommandClock() {
  commandStart = Clock::now();
}

bool ShowWireTrace(const std::string& path, const std::string& command, std::string& error) {
  // Set before the file is tried; with an empty path the lines go to stderr.
  shown = true;
  if (path.empty()) return true;
  if (!AppendTo(path, traceFile, error)) return false;
  const std::string now = common::LocalTimeText(std::chrono::system_clock::now());
  // A head line naming the command and local time, flushed at once like every trace line.
  std::fprintf(traceFile, "# %s, %s\n", command.c_str(), now.c_str());
  std::fflush(traceFile);
  return true;
}

bool WireTraceShown() {
  return shown;
}

bool TakeTraceLine(const char* text) {
  std::optional<TraceEvent> event = ParseTraceLine(text);
  // A trace line counts as taken even when the trace is not shown.
  if (!event) return false;
  if (shown) {
    const std::string line = TraceText(*event, SinceStartMs());
    std::FILE* out = traceFile != nullptr ? traceFile : stderr;
    // On stderr each line starts with "trace "; in the file it stands bare.
    std::fprintf(out, "%s%s\n", traceFile != nullptr ? "" : "trace ", line.c_str());
    std::fflush(out);
  }
  if (keeping) events.push_back(std::move(*event));
  return true;
}

void KeepTraceEvents() {
  keeping = true;
}

std::vector<TraceEvent> TakeTraceEvents() {
  std::vector<TraceEvent> taken;
  // The swap leaves events empty for the next batch; keeping stays on.
  taken.swap(events);
  return taken;
}

}  // namespace tcudv::host
