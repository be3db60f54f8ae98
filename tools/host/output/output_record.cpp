/*
 * Turns an OutputRecord into one csv or json line whose fields depend on RecordKind, and formats
 * the UTC time stamp the records carry. CsvHeader and CsvLine must agree field for field: poll
 * adds round after time, and write adds sent and read_back after value. JSON strings pass through
 * ValidUtf8 and then escaping. Number fields go out as bare text only when they start with a
 * digit; otherwise they become null.
 */
#include "output/output_record.h"

#include <cstdio>

#include "output/utf8_text.h"

namespace tcudv::host {
namespace {

// Quotes only text that holds a comma, quote, CR or LF, and doubles inner quotes: a"b,c becomes
// "a""b,c".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// JSON is UTF-8: a byte of no character (a driver line cut in the middle of
// one) would make the whole line unreadable, so it becomes U+FFFD.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : ValidUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// JSON has no words for a float that is not a number.
std::string JsonNumberOrNull(const std::optional<std::string>& number) {
  if (!number) return "null";
  // Skips one leading minus before looking for a digit: "-12.5" passes, while "nan", "-inf", "-"
  // and "" all give null.
  const size_t first = !number->empty() && (*number)[0] == '-' ? 1 : 0;
  if (first >= number->size() || (*number)[first] < '0' || (*number)[first] > '9') return "null";
  return *number;
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Floors to whole milliseconds, then splits into the day and the time within it, so
  // 12:34:56.7899 prints as .789 and is not rounded up.
  const auto ms = floor<milliseconds>(when);
  const auto day = floor<days>(ms);
  const year_month_day date(day);
  const hh_mm_ss clock(ms - day);
  char text[40];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string CsvHeader(RecordKind kind) {
  switch (kind) {
    case RecordKind::kWrite:
      return "time,gate,value,sent,read_back,status,reason,milliseconds";
    case RecordKind::kPoll:
      return "time,round,gate,value,status,reason,milliseconds";
    case RecordKind::kRead:
    case RecordKind::kScan:
      // Read and scan share the common column set returned below.
      break;
  }
  return "time,gate,value,status,reason,milliseconds";
}

std::string CsvLine(RecordKind kind, const OutputRecord& r) {
  // time and the number fields go in unquoted; an absent value, sent or readBack leaves its field
  // empty.
  std::string line = r.time + ",";
  if (kind == RecordKind::kPoll) line += std::to_string(r.round) + ",";
  line += CsvField(r.gate) + "," + r.value.value_or("") + ",";
  if (kind == RecordKind::kWrite) line += r.sent.value_or("") + "," + r.readBack.value_or("") + ",";
  return line + r.status + "," + CsvField(r.reason) + "," + std::to_string(r.milliseconds);
}

std::string JsonLine(RecordKind kind, const OutputRecord& r) {
  std::string line = "{\"time\":" + JsonString(r.time);
  if (kind == RecordKind::kPoll) line += ",\"round\":" + std::to_string(r.round);
  line += ",\"gate\":" + JsonString(r.gate) + ",\"value\":" + JsonNumberOrNull(r.value);
  if (kind == RecordKind::kWrite) {
    line += ",\"sent\":" + JsonNumberOrNull(r.sent);
    line += ",\"read_back\":" + JsonNumberOrNull(r.readBack);
  }
  line += ",\"status\":" + JsonString(r.status);
  // An empty reason becomes null rather than "".
  line += ",\"reason\":" + (r.reason.empty() ? std::string("null") : JsonString(r.reason));
  return line + ",\"milliseconds\":" + std::to_string(r.milliseconds) + "}";
}

}  // namespace tcudv::host
