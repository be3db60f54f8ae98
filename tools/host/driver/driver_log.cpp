#include "driver/driver_log.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "common/local_time.h"
#include "driver/append_file.h"
#include "driver/wire_trace.h"

namespace tcudv::host {
namespace {

bool logShown = false;
std::FILE* logFile = nullptr;  // open until the process ends; every line flushed
LateReplies lateReplies;
DriverLogCapture* activeCapture = nullptr;

// Alarms the tool tells in its own words (a port that does not open, or not
// again); without --log they would say it twice.
bool ToldInWords(const char* text) {
  const std::string_view line(text);
  return line.find("ColdStart() error opening COM port") != line.npos ||
         line.find("ReOpenCom() exited 2") != line.npos;
}

}  // namespace

const LateReplies& LateRepliesHeard() {
  return lateReplies;
}

void ShowDriverLog(bool shown) {
  logShown = shown;
}

bool LogToFile(const std::string& path, std::string& error) {
  return AppendTo(path, logFile, error);
}

void DriverLogLine(int level, const char* text) {
  if (text == nullptr) return;
  if (logFile != nullptr) {
    const std::string now = common::LocalTimeText(std::chrono::system_clock::now());
    std::fprintf(logFile, "%s [level %d] %s\n", now.c_str(), level, text);
    // Written through, so that what led up to an abrupt end is in the file.
    std::fflush(logFile);
  }
  if (activeCapture != nullptr) activeCapture->lines_.emplace_back(text);
  lateReplies.Take(text);
  // A trace line shown as the trace is not shown again as it came.
  if (TakeTraceLine(text) && WireTraceShown()) return;
  // The driver's alarms (a failed open, a bad line in the initialisation file)
  // matter whether or not the log was asked for.
  if (logShown || (level >= kAlarmLevel && !ToldInWords(text))) {
    std::fprintf(stderr, "[level %d] %s\n", level, text);
  }
}

DriverLogCapture::DriverLogCapture() {
  activeCapture = this;
}

DriverLogCapture::~DriverLogCapture() {
  if (activeCapture == this) activeCapture = nullptr;
}

}  // namespace tcudv::host
