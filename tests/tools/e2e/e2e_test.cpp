// The host tool, through LdiMain and the real driver, against the simulator on a
// pseudo-terminal: what a person wiring a host to a line of controllers sees.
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
#include "scenario_play.h"
#include "support/pty.h"
#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using host::test::Has;
using host::test::Joined;
using host::test::RunTool;
using host::test::ToolProcess;
using host::test::ToolRun;

// A line of controllers: the simulator with a state file, TMP held still.
class Line {
 public:
  explicit Line(std::vector<std::string> args)
      : directory_(MakeTempDirectory("e2e")), statePath_(directory_ + "/state") {
    args.insert(args.end(), {"--drift", "0", "--state-file", statePath_});
    sim_ = std::make_unique<SimProcess>(TCUDV_SIM_PATH, args);
  }

  bool Started() const { return sim_->Started(); }

  ToolRun Tool(const std::string& command, std::vector<std::string> args) const {
    args.insert(args.begin(), {command, sim_->PortName()});
    return RunTool(args, directory_);
  }

  std::vector<std::string> Args(const std::string& command, std::vector<std::string> args) const {
    args.insert(args.begin(), {command, sim_->PortName()});
    return args;
  }

  // A node's value once the simulator shows `expected`, exactly as written.
  std::string Settled(int node, const std::string& key, const std::string& expected) const {
    return SettledSimValue(statePath_, node, key,
                           [&](const std::string& value) { return value == expected; });
  }

 private:
  std::string directory_;
  std::string statePath_;
  std::unique_ptr<SimProcess> sim_;
};

TEST(EndToEnd, ReadsEveryGateTypeOnSeveralNodes) {
  Line line({"--nodes", "1-3,7", "--decimals", "2:SET=1"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool("read", {"01TMP", "02TMP", "03INP", "01SET", "02SET", "07PWR",
                                         "03RAT", "01INT", "02BIA", "07OST0", "07OST1", "07OST2"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Node n starts with TMP 20 + n and SET 100 + n; a cold node has output 1 on and alarm 2 latched.
  for (const char* expected : {"01TMP = 21.0", "02TMP = 22.0", "03INP = 23.0", "01SET = 101.0",
                               "02SET = 102.0", "07PWR = 50.0", "03RAT = 0.125", "01INT = 120",
                               "02BIA = 10", "07OST0 = 1", "07OST1 = 0", "07OST2 = 1"}) {
    EXPECT_TRUE(Has(run.out, expected)) << expected << " in\n" << run.out;
  }
}

TEST(EndToEnd, WrittenValuesAreReadBack) {
  Line line({"--nodes", "1,2"});
  ASSERT_TRUE(line.Started());
  const ToolRun write = line.Tool("write", {"01SET=150", "02PWR=42.5", "01INT=-25", "02OFP=-1.5"});
  ASSERT_EQ(write.exitCode, 0) << write.out << write.err;
  EXPECT_EQ(line.Settled(1, "SET", "150"), "150");
  EXPECT_EQ(line.Settled(2, "PWR", "42.5"), "42.5");
  EXPECT_EQ(line.Settled(1, "INT", "-25"), "-25");

  const ToolRun read = line.Tool("read", {"01SET", "02PWR", "01INT", "02OFP"});
  EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
  for (const char* expected : {"01SET = 150.0", "02PWR = 42.5", "01INT = -25", "02OFP = -1.5"}) {
    EXPECT_TRUE(Has(read.out, expected)) << expected << " in\n" << read.out;
  }
}

TEST(EndToEnd, ControlAndResetCommandsChangeTheControllersState) {
  Line line({"--nodes", "4"});
  ASSERT_TRUE(line.Started());
  EXPECT_EQ(line.Settled(4, "CTR", "1"), "1");
  EXPECT_EQ(line.Settled(4, "A2R", "1"), "1");

  EXPECT_EQ(line.Tool("write", {"04CTR=2", "04SEM=2"}).exitCode, 0);
  EXPECT_EQ(line.Settled(4, "CTR", "2"), "2");
  EXPECT_EQ(line.Settled(4, "SEM", "2"), "2");

  // The reset of alarm 2 clears its digit in the output status.
  EXPECT_TRUE(Has(line.Tool("read", {"04OST2"}).out, "04OST2 = 1"));
  EXPECT_EQ(line.Tool("write", {"04A2R=1"}).exitCode, 0);
  EXPECT_EQ(line.Settled(4, "A2R", "0"), "0");
  EXPECT_TRUE(Has(line.Tool("read", {"04OST2"}).out, "04OST2 = 0"));

  // A control value other than 1 or 2 is refused and changes nothing.
  const ToolRun refused = line.Tool("write", {"04CTR=3"});
  EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
  EXPECT_EQ(line.Settled(4, "CTR", "2"), "2");
}

struct FaultCase {
  const char* name;
  std::vector<std::string> simArgs;
  const char* gate;
  int exitCode;
};

// What each fault of the line must come to by the driver's rules: a dead line or
// node is a line failure (2); a parameter the node will not give while it answers
// TMP, or a "#" reply, is a refusal (1).
TEST(EndToEnd, EachFaultGivesTheResultTheDriversRulesPredict) {
  const std::vector<FaultCase> cases = {
      {"silent node", {"--nodes", "1,2", "--silent", "2"}, "02SET", 2},
      {"unanswered parameter", {"--nodes", "1", "--unanswered", "1:SET"}, "01SET", 1},
      {"unanswered word parameter", {"--nodes", "1", "--unanswered", "1:INT"}, "01INT", 1},
      {"hash reply, float gate", {"--nodes", "1", "--fault-rate", "hash=1"}, "01SET", 1},
      {"hash reply, word gate", {"--nodes", "1", "--fault-rate", "hash=1"}, "01INT", 1},
      {"garbage first character", {"--nodes", "1", "--fault-rate", "garbage=1"}, "01SET", 2},
      {"dropped replies", {"--nodes", "1", "--fault-rate", "drop=1"}, "01SET", 2},
      {"cut-off replies", {"--nodes", "1", "--fault-rate", "cut=1"}, "01SET", 2},
      {"over-long lines", {"--nodes", "1", "--fault-rate", "long=1"}, "01SET", 2},
      {"late replies",
       {"--nodes", "1", "--fault-rate", "delay=1", "--fault-delay", "3000"},
       "01SET",
       2},
      {"reply delay within the time-out", {"--nodes", "1", "--delay", "10"}, "01SET", 0},
  };
  for (const FaultCase& c : cases) {
    Line line(c.simArgs);
    ASSERT_TRUE(line.Started()) << c.name;
    // 200 ms: a reply that a busy or emulated machine delivers after the
    // default 40 ms would turn one fault into another.
    const ToolRun run = line.Tool("read", {c.gate, "--timeout", "200"});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << Joined(c.simArgs) << "\n"
                                        << run.out << run.err;
  }
}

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
  Line line({"--nodes", "1", "--delay", "250"});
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
  Line line({"--nodes", "1", "--delay", "175"});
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

TEST(EndToEnd, ScanFindsExactlyTheNodesThatExist) {
  Line line({"--nodes", "2,3,6", "--silent", "6"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool("scan", {"--nodes", "1-7"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "2 of 7 nodes answer: 02 03")) << run.out;
}

TEST(EndToEnd, ExitCodesTellSuccessRefusalAndLineFailure) {
  Line line({"--nodes", "1,9", "--silent", "9"});
  ASSERT_TRUE(line.Started());
  const struct {
    std::vector<std::string> gates;
    int exitCode;
  } cases[] = {
      {{"01SET", "01TMP"}, 0},
      {{"01SET", "01XYZ"}, 1},
      {{"01CTR"}, 1},
      {{"01SET", "09SET", "01XYZ"}, 2},
  };
  for (const auto& c : cases) {
    const ToolRun run = line.Tool("read", c.gates);
    EXPECT_EQ(run.exitCode, c.exitCode) << Joined(c.gates) << "\n" << run.out << run.err;
  }
}

// What a user reads for each fault of the line: the reason, in plain words.
TEST(EndToEnd, EachFailureIsToldInPlainWords) {
  const struct {
    std::vector<std::string> simArgs;
    std::vector<std::string> toolArgs;
    const char* line;
  } cases[] = {
      {{"--nodes", "1,5", "--silent", "5"},
       {"read", "05SET"},
       "05SET: no answer from node 05 (SET asked once, then TMP 3 times as the node test)\n"},
      {{"--nodes", "1"}, {"read", "03TMP"}, "03TMP: no answer from node 03 (3 tries)\n"},
      {{"--nodes", "1", "--unanswered", "1:SET"},
       {"read", "01SET"},
       "01SET: node 01 answers, but not this parameter\n"},
      {{"--nodes", "1", "--fault-rate", "hash=1"},
       {"read", "01SET"},
       "01SET: refused without a reason from the controller or the driver\n"},
      {{"--nodes", "1", "--fault-rate", "garbage=1"},
       {"read", "01SET"},
       "01SET: the replies of node 01 could not be used (3 tries; check the baud rate, data bits "
       "and parity)\n"},
      {{"--nodes", "1"}, {"read", "01CTR"}, "01CTR: cannot be read\n"},
      {{"--nodes", "1"},
       {"write", "01TMP=5"},
       "tcudv: 01TMP=5: cannot be written: TMP is read-only ('tcudv gates' lists what can be "
       "written)\ntcudv: nothing written\n"},
  };
  for (const auto& c : cases) {
    Line line(c.simArgs);
    ASSERT_TRUE(line.Started());
    std::vector<std::string> rest(c.toolArgs.begin() + 1, c.toolArgs.end());
    const ToolRun run = line.Tool(c.toolArgs[0], rest);
    EXPECT_EQ(run.out + run.err, c.line) << Joined(c.simArgs);
    EXPECT_FALSE(Has(run.out + run.err, "result")) << run.out << run.err;
  }
}

// A node that drops writes still gets "sent" (nothing on the line says
// otherwise); --verify finds the old value and says so with exit 1.
TEST(EndToEnd, VerifyReadsBackAndCatchesADroppedWrite) {
  Line line({"--nodes", "1,2", "--ignore-writes", "2", "--decimals", "1:SET=1"});
  ASSERT_TRUE(line.Started());
  const ToolRun plain = line.Tool("write", {"02SET=150"});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out, "02SET = 150: sent\n");
  EXPECT_EQ(line.Settled(2, "SET", "102"), "102");

  const ToolRun verified = line.Tool("write", {"01INT=-25", "02SET=150", "--verify"});
  EXPECT_EQ(verified.exitCode, 1) << verified.err;
  EXPECT_EQ(verified.out,
            "01INT = -25: sent, read back -25\n"
            "02SET = 150: sent, but read back 102.0 (sent 150)\n");

  // The node shows SET with one decimal, the driver writes it with none: 150.4
  // goes out as 150, which is what the gate holds, so it verifies against what was sent.
  const ToolRun rounded = line.Tool("write", {"01SET=150.4", "--verify"});
  EXPECT_EQ(rounded.exitCode, 0) << rounded.err;
  EXPECT_EQ(
      rounded.out,
      "01SET = 150.4: sent as 150 (SET of node 01 has 0 decimals), read back 150.0, as sent\n");
}

// A gate that cannot be written is found with the values, before anything is sent.
TEST(EndToEnd, AGateThatCannotBeWrittenLeavesEverythingUnwritten) {
  Line line({"--nodes", "1,2"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool("write", {"01SET=111", "01TMP=5", "02SET=112", "02OST1=1"});
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tcudv: 01TMP=5: cannot be written: TMP is read-only ('tcudv gates' lists what can "
            "be written)\n"
            "tcudv: 02OST1=1: cannot be written: OST is read-only ('tcudv gates' lists what can "
            "be written)\n"
            "tcudv: nothing written\n");
  EXPECT_EQ(line.Settled(1, "SET", "101"), "101");
  EXPECT_EQ(line.Settled(2, "SET", "102"), "102");
}

// What goes on the line at the gate's decimals, in every format, when it is
// not what was typed; the decimals are the driver's, from its workspace.
TEST(EndToEnd, AWriteSaysWhatWasSentWhenItDiffersFromWhatWasTyped) {
  Line line({"--nodes", "1,3", "--decimals", "3:SET=1"});
  ASSERT_TRUE(line.Started());
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"01SET=150.4"}, "01SET = 150.4: sent as 150 (SET of node 01 has 0 decimals)\n"},
      {{"01SET=150"}, "01SET = 150: sent\n"},
      {{"01RAT=1.2345"}, "01RAT = 1.2345: sent as 1.235 (RAT of node 01 has 3 decimals)\n"},
      {{"01SET=150.5", "--verify"},
       "01SET = 150.5: sent as 151 (SET of node 01 has 0 decimals), read back 151.0, as sent\n"},
      {{"01SET=150.4", "--format", "csv"},
       "time,gate,value,sent,read_back,status,reason,milliseconds\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = line.Tool("write", c.args);
    EXPECT_EQ(run.exitCode, 0) << Joined(c.args) << run.err;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << Joined(c.args);
  }
  EXPECT_EQ(line.Settled(1, "SET", "150"), "150");
  const ToolRun csv = line.Tool("write", {"01SET=150.4", "--format", "csv"});
  EXPECT_TRUE(std::regex_search(csv.out, std::regex(",01SET,150.4,150,,sent,,\\d+\n$"))) << csv.out;
  const ToolRun json = line.Tool("write", {"01SET=150.4", "--format", "json"});
  EXPECT_TRUE(Has(json.out, "\"value\":150.4,\"sent\":150,\"read_back\":null,")) << json.out;

  // With an initialisation file giving SET of node 3 two decimals, the driver
  // rounds there, and so does the tool.
  const std::string directory = MakeTempDirectory("decimals");
  std::ofstream(directory + "/TCUDV.INT") << "SET 3 = 2\n";
  const ToolRun filed = RunTool(line.Args("write", {"03SET=12.345"}), directory);
  EXPECT_EQ(filed.out, "03SET = 12.345: sent as 12.35 (SET of node 03 has 2 decimals)\n")
      << filed.err;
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
  Line line({"--nodes", "1,5", "--silent", "5"});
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
  Line line({"--nodes", "1"});
  ASSERT_TRUE(line.Started());
  const ToolRun run = line.Tool("read", {"-q", "01SET", "01ctr", "01INT"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, "101.0\n\n120\n");
  EXPECT_EQ(run.err, "tcudv: 01CTR: cannot be read\n");
}

// --log-file appends the driver's lines, each after the local time to the
// millisecond and its level, run after run; stderr stays quiet.
TEST(EndToEnd, TheLogFileKeepsTheDriversLinesWithTheirTime) {
  Line line({"--nodes", "1"});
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
  Line line({"--nodes", "2"});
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
  Line line({"--nodes", "1,5", "--silent", "5"});
  ASSERT_TRUE(line.Started());
  const InterruptCase cases[] = {
      {"read",
       {"05SET", "05TMP", "05PWR", "05INT", "05DER", "--timeout", "300", "--log"},
       "read",
       "Read reply error retry 1",
       "interrupted after 1 of 5 gates"},
      {"poll", {"01SET", "--interval", "100", "--log"}, "poll", "installation OK!", "--- "},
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

// Every exit code the tool gives, each from a run that must give it.
TEST(EndToEnd, TheExitCodeTable) {
  Line line({"--nodes", "1,9", "--silent", "9"});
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
      {"a line failure wins over a refusal", "read", {"01CTR", "09SET", "--timeout", "100"}, 0, 2},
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
  Line line({"--nodes", "1,5", "--silent", "5"});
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
  Line line({"--nodes", "1,5", "--silent", "5"});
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
