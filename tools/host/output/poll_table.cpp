/*
 * Keeps per-gate poll counters and renders them three ways: a fixed-width table, a self-contained
 * plain line and a closing summary. Layout holds the column widths. WidestLayout sizes them to the
 * widest content over all rows, and Render pads every line to them. FitPollTable narrows that
 * layout to a terminal width, first by shortening the status and then by dropping columns. A time
 * of -1 means there is no time and shows as "-".
 */
#include "output/poll_table.h"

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

// Only this path updates timedReads, min, max and total, so reads from CountNotMade never skew the
// time statistics.
void PollRow::Count(int64_t ms, bool failed) {
  lastMs = ms;
  ++reads;
  if (failed) ++failures;
  ++timedReads;
  // minMs starts at -1, so the first timed read sets it outright; maxMs needs no such case because
  // any ms of 0 or more beats -1.
  minMs = minMs < 0 ? ms : std::min(minMs, ms);
  maxMs = std::max(maxMs, ms);
  totalMs += ms;
}

void PollRow::CountNotMade() {
  lastMs = -1;
  ++reads;
  ++failures;
}

namespace {

// The table's columns: their widths, and which are shown.
struct Layout {
  // These are minimums: gate 4 and failures 8 match the header words "GATE" and "FAILURES", and
  // WidestLayout only ever widens them.
  size_t gate = 4, value = 8, status = 23, ms = 6, failures = 8;
  bool showMs = true;
  bool showFailures = true;

  // Each column after the first adds a two-space gap: with the default widths and all columns,
  // 4+2+8+2+23+2+6+2+8 = 57.
  size_t Width() const {
    return gate + 2 + value + 2 + status + (showMs ? 2 + ms : 0) +
           (showFailures ? 2 + failures : 0);
  }
};

// Widths that fit the longest text there is, so columns stay put.
Layout WidestLayout(const std::vector<PollRow>& rows) {
  Layout layout;
  for (const PollRow& row : rows) {
    layout.gate = std::max(layout.gate, row.gate.size());
    layout.value = std::max(layout.value, row.value.size());
    layout.status = std::max(layout.status, row.status.size());
    layout.ms = std::max(layout.ms, Milliseconds(row.lastMs).size());
    layout.failures = std::max(layout.failures, Failures(row).size());
  }
  return layout;
}

std::vector<std::string> Render(const std::vector<PollRow>& rows, uint32_t round, uint32_t count,
                                const Layout& layout) {
  auto line = [&](const std::string& gate, const std::string& value, const std::string& status,
                  const std::string& ms, const std::string& failures) {
    // A status longer than its column is cut to one less than the width and ended with "~", so a
    // 12-column status shows 11 characters and a tilde.
    const std::string shownStatus =
        status.size() > layout.status ? status.substr(0, layout.status - 1) + "~" : status;
    std::string text = PadRight(gate, layout.gate) + "  " + PadLeft(value, layout.value) + "  " +
                       PadRight(shownStatus, layout.status);
    if (layout.showMs) text += "  " + PadLeft(ms, layout.ms);
    // FAILURES is the last column, so it is left unpadded.
    if (layout.showFailures) text += "  " + failures;
    // No blanks at the end: they would count against the terminal's width.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };

  std::vector<std::string> lines;
  std::string title = "round " + std::to_string(round);
  // A count of 0 means the poll runs until interrupted.
  title += count == 0 ? " (Ctrl-C ends)" : " of " + std::to_string(count);
  lines.push_back(title);
  lines.push_back(line("GATE", "VALUE", "STATUS", "MS", "FAILURES"));
  for (const PollRow& row : rows) {
    lines.push_back(line(row.gate, row.value, row.status, Milliseconds(row.lastMs), Failures(row)));
  }
  return lines;
}

constexpr size_t kNarrowestStatus = 12;

}  // namespace

std::vector<std::string> RenderPollTable(const std::vector<PollRow>& rows, uint32_t round,
                                         uint32_t count) {
  return Render(rows, round, count, WidestLayout(rows));
}

std::vector<std::string> FitPollTable(const std::vector<PollRow>& rows, uint32_t round,
                                      uint32_t count, size_t width) {
  Layout layout = WidestLayout(rows);
  // Saved because each pass restores the full status width before it tries a smaller set of
  // columns.
  const size_t widestStatus = layout.status;
  // The status gives way first, then the failures, then the times.
  for (int dropped = 0; dropped <= 2; ++dropped) {
    layout.showFailures = dropped < 1;
    layout.showMs = dropped < 2;
    layout.status = widestStatus;
    // Example: at width 50 with all columns and default widths, Width is 57 and the others take
    // 34; 34 + 12 fits, so the status gets 16. When even 12 does not fit, the pass is skipped and
    // the next one drops another column.
    if (layout.Width() > width) {
      const size_t others = layout.Width() - layout.status;
      if (others + kNarrowestStatus > width) continue;
      layout.status = width - others;
    }
    std::vector<std::string> lines = Render(rows, round, count, layout);
    // Row lines stay within the layout's width; the title is checked because it can still be wider
    // than a very narrow terminal.
    if (lines[0].size() <= width) return lines;
  }
  // Even with a 12-column status and no FAILURES or MS column, the table does not fit.
  return {};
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
    // Integer percent, rounded down (1 of 12 gives 8%), and left out when there were no reads, to
    // avoid dividing by zero.
    if (row.reads > 0) line += " (" + std::to_string(row.failures * 100 / row.reads) + "%)";
    if (row.timedReads > 0) {
      // The average counts only timed reads and rounds down: times of 16, 17 and 21 ms give 54 / 3
      // = 18.
      line += ", min/avg/max " + std::to_string(row.minMs) + "/" +
              std::to_string(row.totalMs / row.timedReads) + "/" + std::to_string(row.maxMs) +
              " ms";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tcudv::host
