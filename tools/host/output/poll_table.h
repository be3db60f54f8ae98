// The poll command's table: one row per gate, redrawn after every round.
#ifndef TCUDV_HOST_POLL_TABLE_H
#define TCUDV_HOST_POLL_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

namespace tcudv::host {

struct PollRow {
  std::string gate;
  std::string value = "-";   // the last read's value, "-" when it failed
  std::string status = "-";  // "ok", or why the last read failed
  int64_t lastMs = -1;       // time of the last transaction; -1 before the first
  uint32_t failures = 0;
  uint32_t reads = 0;
  uint32_t timedReads = 0;  // reads that reached the line
  int64_t minMs = -1;       // over the timed reads; -1 before the first
  int64_t maxMs = -1;
  int64_t totalMs = 0;

  // Counts one read that took ms.
  void Count(int64_t ms, bool failed);
  // Counts a failed read that sent nothing (the port was closed, or the gate
  // cannot be read): a failure without a time, shown as "-".
  void CountNotMade();
};

// A title line ("round 3 of 10", or "round 3" when count is 0), a header, the rows.
std::vector<std::string> RenderPollTable(const std::vector<PollRow>& rows, uint32_t round,
                                         uint32_t count);

// The same table in at most width columns: the status column shortened to
// as little as 12 columns ("no answer f~"), then FAILURES and MS dropped, in
// that order. Empty when even that is wider.
std::vector<std::string> FitPollTable(const std::vector<PollRow>& rows, uint32_t round,
                                      uint32_t count, size_t width);

// The row as one self-contained line, for output that is not a terminal.
std::string PlainPollLine(const PollRow& row, uint32_t round);

// The end of a poll, as ping ends: per gate the reads, the failures and the
// transaction times, "01SET: 12 reads, 1 failed (8%), min/avg/max 16/17/21 ms".
std::vector<std::string> PollSummary(const std::vector<PollRow>& rows, uint32_t rounds);

}  // namespace tcudv::host

#endif
