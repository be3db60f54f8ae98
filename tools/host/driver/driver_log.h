// Where the driver's log lines go: stderr with --log (alarm lines always, but
// for those the tool tells in its own words), a file with --log-file, a
// capture while a call is made whose reasons the tool tells in words.
#ifndef TCUDV_HOST_DRIVER_LOG_H
#define TCUDV_HOST_DRIVER_LOG_H

#include <string>
#include <vector>

#include "driver/timeout_advice.h"

namespace tcudv::host {

// The level of the driver's three alarm lines.
inline constexpr int kAlarmLevel = 32;

// With shown set, every line is printed to stderr as "[level 8] LDIYY> ...";
// alarm lines are printed either way, but a failed open or re-open, which the
// tool tells in words.
void ShowDriverLog(bool shown);

// From now on every line of the driver is appended to the file at path as
// well, after the local time and its level: "2026-03-01 10:12:13.456 [level 8]
// LDIYY> ...", each line written through at once. False, with error, when the
// file cannot be opened for appending.
bool LogToFile(const std::string& path, std::string& error);

// One formatted line of the driver; the platform's log binding calls it.
void DriverLogLine(int level, const char* text);

// What the driver has told of replies after the reply time-out since the tool
// started: whether it discarded any, and the largest lateness it measured.
const LateReplies& LateRepliesHeard();

// Collects the driver's lines for as long as it lives (they are still printed
// when the log is shown). Captures do not nest.
class DriverLogCapture {
 public:
  DriverLogCapture();
  ~DriverLogCapture();
  DriverLogCapture(const DriverLogCapture&) = delete;
  DriverLogCapture& operator=(const DriverLogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  friend void DriverLogLine(int level, const char* text);
  std::vector<std::string> lines_;
};

}  // namespace tcudv::host

#endif
