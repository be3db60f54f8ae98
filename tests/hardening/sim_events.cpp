/*
 * Reads the simulator's event log while it is still being written. Each line is split on tabs into
 * eight fields, and the number fields are converted. The frame and reply fields are unquoted back
 * into raw bytes. The reader keeps an unfinished line between calls and polls the file until its
 * deadline.
 */
#include "sim_events.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tcudv::test {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Starts with one empty field, so an empty line gives one field and two tabs in a row give an
// empty field between them.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

// `bytes` is cleared first and is left partly filled when this returns false.
bool UnquoteBytes(const std::string& quoted, std::string& bytes) {
  bytes.clear();
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  const std::string inner = quoted.substr(1, quoted.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '\\') {
      bytes += inner[i];
      continue;
    }
    if (++i >= inner.size()) return false;
    switch (inner[i]) {
      case '\\':
        bytes += '\\';
        break;
      case '"':
        bytes += '"';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      // Needs two hex digits after the x, in either case. For example, 4 and f give 4*16+15 = 79.
      case 'x': {
        if (i + 2 >= inner.size()) return false;
        const int high = HexDigit(inner[i + 1]);
        const int low = HexDigit(inner[i + 2]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool ParseSimEvent(const std::string& line, SimEvent& event) {
  const std::vector<std::string> fields = SplitTabs(line);
  // Field 4 is not read. Fields 2 and 7 must be quoted, or the whole record is rejected.
  if (fields.size() != 8) return false;
  event = SimEvent{};
  event.line = line;
  try {
    // A non-numeric field makes these throw, which is caught as a rejected record. Text after
    // leading digits is ignored.
    event.seq = std::stoull(fields[0]);
    event.ms = std::stoll(fields[1]);
    event.delayMs = std::stoi(fields[6]);
  } catch (...) {
    return false;
  }
  event.outcome = fields[3];
  event.fault = fields[5];
  return UnquoteBytes(fields[2], event.frame) && UnquoteBytes(fields[7], event.reply);
}

SimEventReader::~SimEventReader() {
  if (file != nullptr) std::fclose(file);
}

bool SimEventReader::Open(const std::string& path) {
  file = std::fopen(path.c_str(), "r");
  return file != nullptr;
}

bool SimEventReader::Next(SimEvent& event, int waitMs, std::string& error) {
  error.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int c;
    // A line without its newline stays in `partial`, so a record written in pieces is joined on a
    // later call.
    while ((c = std::fgetc(file)) != EOF) {
      if (c != '\n') {
        partial += static_cast<char>(c);
        continue;
      }
      const std::string line = partial;
      partial.clear();
      if (ParseSimEvent(line, event)) return true;
      error = "unreadable event record: " + line;
      return false;
    }
    // Clears the end-of-file flag so the next fgetc sees bytes appended since. With waitMs 0, the
    // file is read through once.
    std::clearerr(file);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace tcudv::test
