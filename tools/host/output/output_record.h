// One outcome per gate (or node) as csv and json lines, and the ISO 8601 time
// stamp they carry.
#ifndef TCUDV_HOST_OUTPUT_RECORD_H
#define TCUDV_HOST_OUTPUT_RECORD_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tcudv::host {

// Which fields a command's records have beyond the common ones.
enum class RecordKind { kRead, kWrite, kPoll, kScan };

struct OutputRecord {
  std::string time;                     // ISO 8601, UTC, milliseconds
  uint32_t round = 0;                   // poll only
  std::string gate;                     // the address as given
  std::optional<std::string> value;     // a number's text; none when there is no value
  std::optional<std::string> sent;      // write: the value as it went on the line
  std::optional<std::string> readBack;  // write with --verify
  std::string status;                   // ok, sent, verified, differs, ...
  std::string reason;                   // plain words; empty when there is none
  int64_t milliseconds = 0;             // what the driver's call (or calls) took
};

// "2026-03-01T12:34:56.789Z".
std::string IsoTime(std::chrono::system_clock::time_point when);

std::string CsvHeader(RecordKind kind);
std::string CsvLine(RecordKind kind, const OutputRecord& record);
// One JSON object on one line (NDJSON); numbers stay numbers.
std::string JsonLine(RecordKind kind, const OutputRecord& record);

}  // namespace tcudv::host

#endif
