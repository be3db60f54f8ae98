// The host tool, through LdiMain and the real driver, against the simulator on a
// pseudo-terminal: what a person wiring a host to a line of controllers sees.
// Reads and writes whose checks a table can state are in scenarios.txt, which
// wine plays too; here is what it cannot: signals and what a run leaves behind
// after one, a simulator stopped and started again, the environment's port, a
// long path to the port, files the tool writes, records parsed back, figures
// weighed against each other, and output that has empty lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "sim_line.h"
#include "support/pty.h"
#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using host::test::Has;
using host::test::RunTool;
using host::test::ToolProcess;
using host::test::ToolRun;

// The largest lateness the driver told in its log lines (--log), 0 when none.
uint32_t LatenessTold(const std::string& log) {
  static const std::regex told(R"(\(\) replies come (\d+) ms after their frame\n)");
  uint32_t largest = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), told), end; it != end; ++it) {
    largest = std::max(largest, static_cast<uint32_t>(std::stoul((*it)[1].str())));
  }
  return largest;
}

// A controller slower than the time-out: the driver measures how late its
// replies come, and the tool sizes the time-out it advises from that figure,
// in read, write --verify, poll and scan alike. The advice is comfortably above
// the figure and the time-out that failed, and no more than a quarter above;
// at that time-out the controller answers, and nothing is advised again.
TEST(EndToEnd, AdviceOnLateRepliesIsSizedFromTheLatenessMeasured) {
  // 190 ms to spare: a busy machine that starts a read late must not let the
  // late reply count as in time.
  SimLine line({"--nodes", "1", "--delay", "250"});
  ASSERT_TRUE(line.Started());
  const std::regex advice(
      R"(\ntcudv: replies come about (\d+) ms after their frame: try --timeout (\d+)\n)");
  const struct {
    const char* command;
    std::vector<std::string> args;
  } runs[] = {{"read", {"01SET"}},
              {"write", {"01SET=101", "--verify"}},
              {"poll", {"01SET", "--count", "1"}},
              {"scan", {"--nodes", "1"}}};
  uint32_t longest = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.command);
    std::vector<std::string> args = r.args;
    args.insert(args.end(), {"--timeout", "60", "--log"});
    const ToolRun run = line.Tool(r.command, args);
    const uint32_t figure = LatenessTold(run.err);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.err, match, advice)) << run.err;
    const uint32_t about = std::stoul(match[1].str());
    const uint32_t advised = std::stoul(match[2].str());
    EXPECT_GE(figure, 200u) << run.err;
    EXPECT_LE(about, figure + 5) << run.err;
    EXPECT_GE(about + 5, figure) << run.err;
    EXPECT_GE(advised, figure + 15) << run.err;
    EXPECT_LE(advised, figure + figure / 4 + 10) << run.err;
    EXPECT_EQ(advised % 10, 0u) << run.err;
    longest = std::max(longest, advised);
  }
  const ToolRun run = line.Tool("read", {"01SET", "--timeout", std::to_string(longest)});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "01SET = 101.0\n");
  EXPECT_FALSE(Has(run.err, "replies come")) << run.err;
}

// The advice while a poll runs, not only when it ends: in plain lines, a line
// of its own as soon as the driver has measured the lateness.
TEST(EndToEnd, PollAdvisesOnLateRepliesWhileItPolls) {
  SimLine line({"--nodes", "1", "--delay", "175"});
  ASSERT_TRUE(line.Started());
  ToolProcess tool(line.Args("poll", {"01SET", "--interval", "0", "--timeout", "100"}));
  const bool told = tool.WaitFor("replies come about ", false, 10000);
  const size_t toldAt = tool.OutputSize();
  tool.Signal(SIGINT);
  const ToolRun run = tool.Finish();
  EXPECT_TRUE(told) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 130);
  EXPECT_TRUE(std::regex_search(
      run.out.substr(0, toldAt),
      std::regex("\nreplies come about \\d+ ms after their frame: try --timeout \\d+\n")))
      << run.out;
  EXPECT_LT(run.out.find("replies come about "), run.out.find("--- ")) << run.out;
}

// One csv line's fields: a field in double quotes may hold commas, and "" is a quote.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// csv and json as a program reads them: every line parsed back field by field.
TEST(EndToEnd, CsvAndJsonRecordsParseBack) {
  SimLine line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  const ToolRun csv = line.Tool("read", {"01SET", "01INT", "05SET", "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 2) << csv.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv.out);
  for (std::string text; std::getline(lines, text);) rows.push_back(CsvFields(text));
  ASSERT_EQ(rows.size(), 4u) << csv.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "gate", "value", "status", "reason",
                                               "milliseconds"}));
  const std::regex iso("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z");
  const std::vector<std::vector<std::string>> expected = {
      {"01SET", "101.0", "ok", ""},
      {"01INT", "120", "ok", ""},
      {"05SET", "", "line-failure",
       "no answer from node 05 (SET asked once, then TMP 3 times as the node test)"},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 6u) << csv.out;
    EXPECT_TRUE(std::regex_match(row[0], iso)) << row[0];
    EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.begin() + 5), expected[i]);
    EXPECT_GE(std::stoll(row[5]), 0);
  }

  const ToolRun json = line.Tool("write", {"01SET=150", "--verify", "--format", "json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  // One object per line; each field by name, numbers unquoted.
  const std::regex object(
      "\\{\"time\":\"([^\"]+)\",\"gate\":\"01SET\",\"value\":(150\\.0),\"sent\":150,\"read_back\":("
      "150\\.0),"
      "\"status\":\"verified\",\"reason\":null,\"milliseconds\":(\\d+)\\}\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(json.out, match, object)) << json.out;
  EXPECT_TRUE(std::regex_match(match[1].str(), iso));
  EXPECT_EQ(std::stof(match[2].str()), 150.0f);
}

// -q for scripts: one line per gate, the value alone or empty; why on stderr.
TEST(EndToEnd, ValueOnlyOutputForScripts) {
  SimLine line({"--nodes", "1"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool("read", {"-q", "01SET", "01ctr", "01INT"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "101.0\n\n120\n");
  EXPECT_EQ(run.err, "tcudv: 01CTR: cannot be read\n");
}

// --log-file appends the driver's lines, each after the local time to the
// millisecond and its level, run after run; stderr stays quiet.
TEST(EndToEnd, TheLogFileKeepsTheDriversLinesWithTheirTime) {
  SimLine line({"--nodes", "1"});
  ASSERT_TRUE(line.Started());
  const std::string file = MakeTempDirectory("logfile") + "/run.log";
  const ToolRun first = line.Tool("read", {"01SET", "--log-file", file});
  const ToolRun second = line.Tool("write", {"01SET=150", "--log-file", file});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(first.err + second.err, "");
  std::ifstream log(file);
  std::vector<std::string> lines;
  for (std::string text; std::getline(log, text);) lines.push_back(text);
  const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[level (8|32)\] LDIYY> .*)");
  size_t starts = 0;
  for (const std::string& text : lines) {
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    if (Has(text, "] LDIYY> ColdStart() installation OK!")) ++starts;
  }
  EXPECT_EQ(starts, 2u);
  EXPECT_TRUE(Has(lines.back(), "] LDIYY> EndLdi() exited, 0")) << lines.back();
  const ToolRun unwritable = line.Tool("read", {"01SET", "--log-file", "/nonexistent/run.log"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err,
            "tcudv: --log-file /nonexistent/run.log: cannot append to it: No such file or "
            "directory\n");
}

// TCUDV_PORT is the port when the words begin with a gate; a port given wins.
TEST(EndToEnd, TheEnvironmentsPortServesWhenNoneIsGiven) {
  SimLine line({"--nodes", "2"});
  ASSERT_TRUE(line.Started());
  const std::vector<std::string> withPort = line.Args("read", {"02SET"});
  ASSERT_EQ(setenv("TCUDV_PORT", withPort[1].c_str(), 1), 0);
  const ToolRun run = RunTool({"read", "02SET", "-t", "100"});
  const ToolRun scan = RunTool({"scan", "--nodes", "1-2", "-t", "100"});
  // A mistyped gate is refused as a gate, not taken for the port.
  const ToolRun typo = RunTool({"read", "2SET", "-t", "100"});
  ASSERT_EQ(setenv("TCUDV_PORT", "/nonexist/port", 1), 0);
  const ToolRun given = RunTool(withPort);
  const ToolRun gone = RunTool({"read", "02SET"});
  unsetenv("TCUDV_PORT");
  EXPECT_EQ(typo.exitCode, 1) << typo.err;
  EXPECT_EQ(typo.out, "2SET: not a gate: it begins with the node, 01 to 99, as 01SET\n");
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_EQ(gone.err,
            "tcudv: cannot open the port '/nonexist/port' (from TCUDV_PORT): it does not exist\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "02SET = 102.0\n");
  EXPECT_TRUE(Has(scan.out, "1 of 2 nodes answer: 02")) << scan.out << scan.err;
  EXPECT_EQ(given.out, "02SET = 102.0\n") << given.err;
  const ToolRun forgotten = RunTool({"read", "02SET"});
  EXPECT_EQ(forgotten.exitCode, 64);
  EXPECT_TRUE(Has(forgotten.err, "the first argument of read is the port")) << forgotten.err;
}

// A port path longer than the driver's 11 characters, through a symlink.
TEST(EndToEnd, ALongPortPathWorksThroughALink) {
  const std::string directory = MakeTempDirectory("long_path_to_the_port");
  const std::string link = directory + "/serial-by-id-usb-adapter-if00";
  SimProcess sim(TCUDV_SIM_PATH, {"--nodes", "3", "--drift", "0", "--link", link});
  ASSERT_TRUE(sim.Started());
  ASSERT_GT(link.size(), 11u);
  const ToolRun run = RunTool({"read", link, "03SET"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "03SET = 103.0\n");
}

struct InterruptCase {
  const char* what;
  std::vector<std::string> toolArgs;  // after the command's port
  std::string command;
  const char* startedOn;  // stderr text that shows the transactions have begun
  const char* stoppedNote;
};

// Ctrl-C: the transaction under way finishes, the command stops before its
// next gate or node, says what was done and exits with 130.
TEST(EndToEnd, CtrlCStopsBetweenGatesWithExit130) {
  SimLine line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  const InterruptCase cases[] = {
      {"read",
       {"05SET", "05TMP", "05PWR", "05INT", "05DER", "--timeout", "300", "--log"},
       "read",
       "Read reply error retry 1",
       "interrupted after 1 of 5 gates"},
      {"scan",
       {"--nodes", "2-40", "--timeout", "300", "--log"},
       "scan",
       "Read reply error retry 1",
       "scan interrupted after 1 of 39 nodes"},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolProcess tool(line.Args(c.command, c.toolArgs));
    ASSERT_TRUE(tool.WaitFor(c.startedOn, true, 10000));
    tool.Signal(SIGINT);
    const ToolRun run = tool.Finish();
    EXPECT_EQ(run.exitCode, 130) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, c.stoppedNote)) << run.out;
  }
}

// The tool's private directories under /tmp: four characters, mode 0700.
std::set<std::string> PrivateDirectories() {
  std::set<std::string> found;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", failed)) {
    const std::string name = entry.path().filename().string();
    struct stat info {};
    if (name.size() != 4 || lstat(entry.path().c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode) && (info.st_mode & 0777) == 0700 && info.st_uid == getuid()) {
      found.insert(name);
    }
  }
  return found;
}

// Every exit code the tool gives, each from a run that must give it (a signal
// ends the poll once it has made a round).
TEST(EndToEnd, TheExitCodeTable) {
  SimLine line({"--nodes", "1,9", "--silent", "9"});
  ASSERT_TRUE(line.Started());
  const struct {
    const char* what;
    std::string command;
    std::vector<std::string> args;  // after the port
    int signal;                     // sent once the poll has made a round; 0 for none
    int exitCode;
  } cases[] = {
      {"every operation succeeded", "read", {"01SET", "01TMP"}, 0, 0},
      {"a refusal", "read", {"01CTR"}, 0, 1},
      {"a gate that is none, among good ones", "read", {"01SET", "01XYZ"}, 0, 1},
      {"a line failure wins over a refusal", "read", {"01CTR", "09SET", "--timeout", "100"}, 0, 2},
      {"a line failure wins over a gate that is none", "read", {"01SET", "09SET", "01XYZ"}, 0, 2},
      {"a command line the tool cannot take", "read", {"01SET", "--bogus"}, 0, 64},
      {"Ctrl-C", "poll", {"01SET", "--interval", "100", "--log"}, SIGINT, 130},
      {"SIGTERM", "poll", {"01SET", "--interval", "100", "--log"}, SIGTERM, 143},
      {"SIGHUP", "poll", {"01SET", "--interval", "100", "--log"}, SIGHUP, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> before = PrivateDirectories();
    ToolProcess tool(line.Args(c.command, c.args));
    if (c.signal != 0) {
      ASSERT_TRUE(tool.WaitFor("round 2: ", false, 10000));
      tool.Signal(c.signal);
    }
    const ToolRun run = tool.Finish();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    if (c.signal == 0) continue;
    // Stopped cleanly: the summary, EndLdi, nothing of the tool's left in /tmp.
    EXPECT_TRUE(Has(run.out, "--- ")) << run.out;
    EXPECT_TRUE(Has(run.err, "LDIYY> EndLdi() exited")) << run.err;
    for (const std::string& name : PrivateDirectories()) {
      EXPECT_TRUE(before.count(name) == 1) << "/tmp/" << name << " left behind";
    }
  }
}

TEST(EndToEnd, ASecondCtrlCEndsAtOnce) {
  SimLine line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  // One read of the silent node takes four 3-second waits: 12 s.
  ToolProcess tool(line.Args("read", {"05SET", "--timeout", "3000", "--log"}));
  // The first frame is out (a pseudo-terminal has no RTS, so each frame logs that).
  ASSERT_TRUE(tool.WaitFor("EscapeCommFunction", true, 10000));
  const long long started = tool.ElapsedMs();
  tool.Signal(SIGINT);
  // Two signals sent at once may arrive as one.
  usleep(200000);
  tool.Signal(SIGINT);
  const ToolRun run = tool.Finish();
  EXPECT_EQ(run.exitCode, 130) << run.err;
  // Far sooner than the transaction would have taken.
  EXPECT_LT(tool.ElapsedMs() - started, 6000);
  EXPECT_EQ(run.out, "");
}

// One silent node among answering ones is not a failed port: no round closes
// and re-opens it.
TEST(EndToEnd, PollLeavesThePortAloneForOneSilentNode) {
  SimLine line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool(
      "poll", {"01SET", "05SET", "--count", "3", "--interval", "0", "--timeout", "100", "--log"});
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_FALSE(Has(run.out, "opened again")) << run.out;
  EXPECT_FALSE(Has(run.err, "CloseCom")) << run.err;
  EXPECT_FALSE(Has(run.err, "ReOpenCom")) << run.err;
  EXPECT_TRUE(Has(run.out, "round 3: 01SET = 101.0, ok, ")) << run.out;
  EXPECT_TRUE(Has(run.out, "round 3: 05SET = -, no answer from node 05")) << run.out;
}

// A restarted simulator under the same link: after the round that failed, the
// poll closes and re-opens the port, says so once, and reads again, though the
// simulator now has another pseudo-terminal. A short link goes to the driver as
// it is, so every open follows it anew; a long one is resolved to the device,
// and resolved again for the re-open.
TEST(EndToEnd, PollReopensThePortAfterTheLineComesBack) {
  const std::string tag = std::to_string(getpid() % 100000);
  for (const std::string& link : {"/tmp/r" + tag, "/tmp/tcudvnt-reopen-link-" + tag}) {
    SCOPED_TRACE(link);
    auto sim = std::make_unique<SimProcess>(
        TCUDV_SIM_PATH, std::vector<std::string>{"--nodes", "1", "--drift", "0", "--link", link});
    ASSERT_TRUE(sim->Started());
    ToolProcess tool({"poll", link, "01SET", "--interval", "200", "--timeout", "100"});
    ASSERT_TRUE(tool.WaitFor("round 2: 01SET = 101.0", false, 10000));
    EXPECT_EQ(sim->Stop(), 0);
    // The line is gone: the round fails.
    ASSERT_TRUE(tool.WaitFor("failures 1 of", false, 10000));
    const size_t failed = tool.OutputSize();
    // The pseudo-terminal the simulator had is taken meanwhile: it comes back under another.
    const Pty held(Pty::Slave::kHeld);
    ASSERT_TRUE(held.ok());
    sim = std::make_unique<SimProcess>(
        TCUDV_SIM_PATH, std::vector<std::string>{"--nodes", "1", "--drift", "0", "--link", link});
    ASSERT_TRUE(sim->Started());
    const bool back = tool.WaitFor("= 101.0, ok, ", false, 20000, failed);
    tool.Signal(SIGINT);
    const ToolRun run = tool.Finish();
    EXPECT_TRUE(back) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 130);
    // The failed re-opens are told in the rows, not by the driver's alarm on every round.
    EXPECT_FALSE(Has(run.err, "ReOpenCom() exited 2")) << run.err;
    const std::string note = "the port is closed and opened again";
    const size_t first = run.out.find(note);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(note, first + 1), std::string::npos) << run.out;
    EXPECT_TRUE(Has(run.out, "01SET: ")) << run.out;  // the summary
  }
}

}  // namespace
}  // namespace tcudv::test
