// The wire trace and timing, through the real driver against the simulator:
// the shape of a read, a write, a silent node and a late reply in the trace,
// and a time-out advised from measured replies that then reads every gate.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "sim_line.h"

namespace tcudv::test {
namespace {

using host::test::Has;
using host::test::ToolRun;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each line matches its pattern, in order; the ms since the start never go back.
void ExpectTrace(const std::vector<std::string>& lines, const std::vector<std::string>& patterns,
                 const std::string& prefix) {
  ASSERT_EQ(lines.size(), patterns.size()) << testing::PrintToString(lines);
  long long last = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    const std::regex form(prefix + R"( *(\d+) ms  )" + patterns[i]);
    ASSERT_TRUE(std::regex_match(lines[i], match, form)) << lines[i] << "\n  !~ " << patterns[i];
    const long long since = std::stoll(match[1]);
    EXPECT_GE(since, last) << lines[i];
    last = since;
  }
}

const std::string kAfter = R"(  \d+ ms after the frame)";

TEST(WireTrace, AReadAWriteAndASilentNode) {
  SimLine line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  const ToolRun read = line.Tool("read", {"01SET", "05TMP", "--trace"});
  EXPECT_EQ(read.exitCode, 2) << read.out << read.err;
  EXPECT_TRUE(Has(read.out, "01SET = 101.0")) << read.out;
  const std::string silent = R"(sent      "N05TA\*")";
  // The driver's 40 ms time-out, as the clock measured it.
  const std::string nothing = R"(nothing read in 4\d ms)";
  ExpectTrace(LinesOf(read.err),
              {R"(sent      "N01TB\*")", R"(read      " 101\\r\\n")" + kAfter, silent, nothing,
               silent, nothing, silent, nothing},
              "trace");

  // To a file, after a line that names the command: nothing of it on stderr.
  const std::string file = line.Directory() + "/wire.txt";
  const ToolRun write = line.Tool("write", {"01SET=150", "--trace-file", file});
  EXPECT_EQ(write.exitCode, 0) << write.err;
  EXPECT_EQ(write.err, "");
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      std::regex_match(lines.front(), std::regex("# tcudv write " + line.Port() + ", \\d{4}-.*")))
      << lines.front();
  lines.erase(lines.begin());
  ExpectTrace(lines, {R"(sent      "N01VB0150\*")"}, "");
}

// A reply after the time-out is heard while the driver listens before the next
// frame, and thrown away: the trace marks it, with its lateness.
TEST(WireTrace, ALateReplyIsMarkedDiscarded) {
  SimLine line({"--nodes", "1,2", "--delay", "120"});
  ASSERT_TRUE(line.Started());
  const ToolRun read = line.Tool("read", {"01SET", "02SET", "--trace"});
  const std::regex discarded(
      R"(trace +\d+ ms  DISCARDED " 10[12]\\r\\n"  1[0-9]{2} ms after the frame)");
  bool found = false;
  for (const std::string& text : LinesOf(read.err))
    found = found || std::regex_match(text, discarded);
  EXPECT_TRUE(found) << read.err;
}

TEST(Timing, AdvisesATimeoutThatThenReadsEveryGate) {
  SimLine line({"--nodes", "1,2", "--delay", "60"});
  ASSERT_TRUE(line.Started());
  const std::vector<std::string> gates = {"01TMP",  "01INP", "01SET", "01AL1", "01PWR", "01INT",
                                          "01OST0", "02TMP", "02SET", "02AL2", "02RAT", "02BIA"};
  // The driver's default 40 ms time-out is shorter than these replies.
  std::vector<std::string> args = gates;
  EXPECT_NE(line.Tool("read", args).exitCode, 0);

  const ToolRun timing = line.Tool("timing", {"--nodes", "1,2,6"});
  ASSERT_EQ(timing.exitCode, 0) << timing.out << timing.err;
  const std::regex node(R"(node 0[12]: replies (\d+) / (\d+) / (\d+) ms after the frame .*of 5\))");
  size_t nodes = 0;
  for (const std::string& text : LinesOf(timing.out)) {
    std::smatch match;
    if (!std::regex_match(text, match, node)) continue;
    ++nodes;
    // The simulator answers 60 ms after the frame has come in; the driver counts
    // from when it saw the frame's last byte out, a little after it went.
    EXPECT_GE(std::stoi(match[1]), 45) << text;
    EXPECT_LE(std::stoi(match[3]), 200) << text;
  }
  EXPECT_EQ(nodes, 2u) << timing.out;
  EXPECT_TRUE(Has(timing.out, "1 of 3 nodes did not answer within 1000 ms")) << timing.out;
  std::smatch advice;
  const std::string out = timing.out;
  ASSERT_TRUE(std::regex_search(out, advice, std::regex(R"(advice: --timeout (\d+) --gap 0 )")))
      << out;
  EXPECT_TRUE(
      std::regex_search(out, std::regex(R"(checked: 6 of 6 reads at --timeout \d+ --gap 0)")))
      << out;

  args.insert(args.end(), {"--timeout", advice[1], "--gap", "0"});
  const ToolRun advised = line.Tool("read", args);
  EXPECT_EQ(advised.exitCode, 0) << advised.out << advised.err;
  EXPECT_EQ(LinesOf(advised.out).size(), gates.size()) << advised.out;
}

}  // namespace
}  // namespace tcudv::test
