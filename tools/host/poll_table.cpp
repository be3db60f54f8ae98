/*
 * Keeps per-gate counts for polling and turns them into text: a table for each round, a one-line
 * form per reading and a closing summary. Count records a timed reading and CountNotMade a read
 * that was not made; both feed the same read and failure tallies, but only timed readings enter
 * the min, average and max. A lastMs below zero stands for no time and is shown as "-".
 */
#include "poll_table.h"

#include <algorithm>

namespace tcudv::host {
namespace {

std::string PadRight(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string PadLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Milliseconds(int64_t ms) {
  return ms < 0 ? "-" : std::to_string(ms);
}

std::string Failures(const PollRow& row) {
  return std::to_string(row.failures) + " of " + std::to_string(row.reads);
}

}  // namespace

void PollRow::Count(int64_t ms, bool failed) {
  lastMs = ms;
  ++reads;
  if (failed) ++failures;
  ++timedReads;
  // A negative minMs means no timed read came before, so the first time taken becomes the minimum.
  minMs = minMs < 0 ? ms : std::min(minMs, ms);
  maxMs = std::max(maxMs, ms);
  totalMs += ms;
}

void PollRow::CountNotMade() {
  // -1 shows as "-" in the table; the read counts as a failure but leaves min, average and max
  // alone.
  lastMs = -1;
  ++reads;
  ++failures;
}

std::vector<std::string> RenderPollTable(const std::vector<PollRow>& rows, uint32_t round,
                                         uint32_t count) {
  // Widths that fit the longest status there is, so columns stay put.
  size_t gateWidth = 4, valueWidth = 8, statusWidth = 23, msWidth = 6;
  // Each column grows to its widest cell and never shrinks below its floor: a 30-character status
  // widens the third column from 23 to 30.
  for (const PollRow& row : rows) {
    gateWidth = std::max(gateWidth, row.gate.size());
    valueWidth = std::max(valueWidth, row.value.size());
    statusWidth = std::max(statusWidth, row.status.size());
    msWidth = std::max(msWidth, Milliseconds(row.lastMs).size());
  }
  auto line = [&](const std::string& gate, const std::string& value, const std::string& status,
                  const std::string& ms, const std::string& failures) {
    return PadRight(gate, gateWidth) + "  " + PadLeft(value, valueWidth) + "  " +
           PadRight(status, statusWidth) + "  " + PadLeft(ms, msWidth) + "  " + failures;
  };

  std::vector<std::string> lines;
  std::string title = "round " + std::to_string(round);
  // A count of 0 means rounds without end: "round 3 (Ctrl-C ends)" against "round 3 of 10".
  title += count == 0 ? " (Ctrl-C ends)" : " of " + std::to_string(count);
  lines.push_back(title);
  lines.push_back(line("GATE", "VALUE", "STATUS", "MS", "FAILURES"));
  for (const PollRow& row : rows) {
    lines.push_back(line(row.gate, row.value, row.status, Milliseconds(row.lastMs), Failures(row)));
  }
  return lines;
}

std::string PlainPollLine(const PollRow& row, uint32_t round) {
  return "round " + std::to_string(round) + ": " + row.gate + " = " + row.value + ", " +
         row.status + ", " + Milliseconds(row.lastMs) + " ms, failures " + Failures(row);
}

std::vector<std::string> PollSummary(const std::vector<PollRow>& rows, uint32_t rounds) {
  std::vector<std::string> lines;
  lines.push_back("--- " + std::to_string(rounds) + (rounds == 1 ? " round" : " rounds") + " ---");
  for (const PollRow& row : rows) {
    std::string line = row.gate + ": " + std::to_string(row.reads) +
                       (row.reads == 1 ? " read, " : " reads, ") + std::to_string(row.failures) +
                       " failed";
    // Whole percent, cut down: 1 failure in 3 reads gives 33%; reads is checked first so a row
    // without reads never divides by zero.
    if (row.reads > 0) line += " (" + std::to_string(row.failures * 100 / row.reads) + "%)";
    // The average is cut to a whole millisecond, 10 and 11 ms giving 10, and is left out when no
    // read was timed.
    if (row.timedReads > 0) {
      line += ", min/avg/max " + std::to_string(row.minMs) + "/" +
              std::to_string(row.totalMs / row.timedReads) + "/" + std::to_string(row.maxMs) +
              " ms";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tcudv::host
