// The built tcudv on a port: on the null device "NUL" the driver opens a port
// but no controller answers; a port that does not exist cannot be opened.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/temp_directory.h"

namespace tcudv::host::test {
namespace {

TEST(ToolPort, APortThatDoesNotExistIsALineFailure) {
  ToolRun run = RunTool({"read", "/nonexist/x", "01SET"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(Has(run.err, "tcudv: cannot open the port '/nonexist/x': it does not exist\n"))
      << run.err;
  EXPECT_EQ(run.out, "");
  // The tool says it in words; the driver's alarm for it only with --log.
  EXPECT_FALSE(Has(run.err, "ColdStart() error opening COM port")) << run.err;
  EXPECT_FALSE(Has(run.err, "[level 8]")) << run.err;
  ToolRun logged = RunTool({"read", "/nonexist/x", "01SET", "--log"});
  EXPECT_TRUE(Has(logged.err, "[level 32] LDIYY> ColdStart() error opening COM port\n"))
      << logged.err;
}

struct LineCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;                                // the whole of stdout
  std::optional<std::string> err = std::nullopt;  // the whole of stderr, when the case holds it
};

void ExpectRuns(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.err) {
      EXPECT_EQ(run.err, *c.err);
    }
  }
}

TEST(ToolRead, OnTheNullDeviceNoReplyComesAndBadGatesAreNamed) {
  ExpectRuns({
      {{"read", "NUL", "01SET"},
       2,
       "01SET: no answer from node 01 (SET asked once, then TMP 3 times as the node test)\n"},
      {{"read", "NUL", "05OST3"},
       2,
       "05OST3: no answer from node 05 (OST asked once, then TMP 3 times as the node test)\n"},
      {{"read", "NUL", "01TMP"}, 2, "01TMP: no answer from node 01 (3 tries)\n"},
      {{"read", "NUL", "07A1R"}, 1, "07A1R: cannot be read\n"},
      {{"read", "NUL", "01XYZ"},
       1,
       "01XYZ: not a gate: XYZ is no parameter ('tcudv gates' lists them)\n"},
      {{"read", "NUL", "01SETX"},
       1,
       "01SETX: not a gate: the parameter is three letters, as SET\n"},
      {{"read", "NUL", "1SET"},
       1,
       "1SET: not a gate: it begins with the node, 01 to 99, as 01SET\n"},
      {{"read", "NUL", "05ost4"},
       1,
       "05OST4: not a gate: OST takes one digit 0 to 3 after it, as 05OST3\n"},
      {{"read", "NUL", "05SETPOINT"},
       1,
       "05SETPOINT: not a gate: too long; a gate is a node 01 to 99 and a parameter, as 01SET or "
       "05OST3\n"},
      // A line failure wins over a refusal; each gate keeps its place, named in upper case.
      {{"read", "NUL", "01xyz", "07a1r", "01TMP"},
       2,
       "01XYZ: not a gate: XYZ is no parameter ('tcudv gates' lists them)\n"
       "07A1R: cannot be read\n"
       "01TMP: no answer from node 01 (3 tries)\n"},
  });
}

TEST(ToolWrite, AWriteThatWentOutSaysSentNeverOk) {
  // Nothing answers on the null device, and no write is acknowledged: "sent"
  // is all that is known.
  ExpectRuns({
      {{"write", "NUL", "01SET=150"}, 0, "01SET = 150: sent\n"},
      {{"write", "NUL", "03CTR=2"}, 0, "03CTR = 2: sent\n"},
      {{"write", "NUL", "01INT=-5"}, 0, "01INT = -5: sent\n"},
      {{"write", "NUL", "07A1R=anything"}, 0, "07A1R = anything: sent\n"},
      // A gate that cannot be written is found before anything is sent: an error, on stderr.
      {{"write", "NUL", "01TMP=5", "01SET=150"},
       1,
       "",
       "tcudv: 01TMP=5: cannot be written: TMP is read-only ('tcudv gates' lists what can be "
       "written)\ntcudv: nothing written\n"},
      // The read-back finds nothing there.
      {{"write", "NUL", "01SET=150", "--verify"},
       1,
       "01SET = 150: sent, but the read-back failed: no answer from node 01 (SET asked once, then "
       "TMP 3 times as the node test)\n"},
      {{"write", "NUL", "07A1R=1", "--verify"},
       0,
       "07A1R = 1: sent, not verified: this gate cannot be read back\n"},
  });
}

TEST(ToolWrite, AnyBadGateOrValueMeansNothingIsWritten) {
  ExpectRuns({
      {{"write", "NUL", "01SET=abc"},
       1,
       "",
       "tcudv: 01SET=abc: a float gate takes a number, as 150 or -12.5\ntcudv: nothing written\n"},
      {{"write", "NUL", "01SET=150", "01INT=1.5"},
       1,
       "",
       "tcudv: 01INT=1.5: a word gate takes a whole number, as 25 or -5\n"
       "tcudv: nothing written\n"},
      {{"write", "NUL", "01INT=65535"},
       1,
       "",
       "tcudv: 01INT=65535: does not fit in 4 digits (-9999..9999 at 0 decimals)\n"
       "tcudv: nothing written\n"},
      {{"write", "NUL", "01INT=-32768", "01SET=10000", "03CTR=3"},
       1,
       "",
       "tcudv: 01INT=-32768: does not fit in 4 digits (-9999..9999 at 0 decimals)\n"
       "tcudv: 01SET=10000: does not fit in 4 digits (-9999..9999 at 0 decimals)\n"
       "tcudv: 03CTR=3: a control gate takes 1 or 2\ntcudv: nothing written\n"},
      {{"write", "NUL", "01SET=150", "01XYZ=1"},
       1,
       "",
       "tcudv: 01XYZ: not a gate: XYZ is no parameter ('tcudv gates' lists them)\n"
       "tcudv: nothing written\n"},
      // A reset sends no value, but an empty one is a slip, not a reset.
      {{"write", "NUL", "07A1R="},
       1,
       "",
       "tcudv: 07A1R=: a reset takes a value, which it does not send, as 07A1R=1\n"
       "tcudv: nothing written\n"},
  });
}

// A gate that cannot be read is refused before the first round, not counted
// as a failure in every round.
TEST(ToolPoll, AGateThatCannotBeReadIsRefusedUpFront) {
  ExpectRuns({
      {{"poll", "NUL", "01SET", "01CTR", "07A1R", "--count", "1"},
       1,
       "",
       "tcudv: 01CTR: cannot be read: CTR is only written ('tcudv gates' lists what can be "
       "read)\ntcudv: 07A1R: cannot be read: A1R is only written ('tcudv gates' lists what can "
       "be read)\ntcudv: nothing polled\n"},
  });
}

TEST(ToolInstance, TheInstancesInitialisationFileDecidesTheGateType) {
  const std::string directory = tcudv::test::MakeTempDirectory("host");
  ASSERT_FALSE(directory.empty());
  const std::string file = directory + "/TCUDV05.INT";
  std::ofstream(file) << "INT 1 = 1\n";

  // With one decimal place INT becomes a float gate; without the file it is a word gate.
  ToolRun withFile = RunTool({"write", "NUL", "01INT=1.5", "--instance", "5"}, directory);
  EXPECT_EQ(withFile.exitCode, 0) << withFile.err;
  EXPECT_EQ(withFile.out, "01INT = 1.5: sent\n");
  ToolRun other = RunTool({"write", "NUL", "01INT=1.5", "--instance", "6"}, directory);
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_TRUE(Has(other.err, "a word gate takes a whole number")) << other.err;
  // Its one decimal leaves three digits before the point.
  ToolRun wide = RunTool({"write", "NUL", "01INT=1000", "--instance", "5"}, directory);
  EXPECT_EQ(wide.err,
            "tcudv: 01INT=1000: does not fit in 4 digits (-999.9..999.9 at 1 decimal)\n"
            "tcudv: nothing written\n");

  // --gap hands the driver a copy of the user's file with the gap added last.
  std::ofstream(file) << "INT 1 = 1\nIFG = 250\n";
  ToolRun gap =
      RunTool({"write", "NUL", "01INT=1.5", "--instance", "5", "--gap", "20", "--log"}, directory);
  EXPECT_EQ(gap.exitCode, 0) << gap.err;
  EXPECT_EQ(gap.out, "01INT = 1.5: sent\n");
  EXPECT_FALSE(Has(gap.err, "keeps a gap")) << gap.err;  // the workspace holds the gap given
  const size_t user = gap.err.find("LDIYY> ReadInitFile() IFG = 250");
  const size_t given = gap.err.find("LDIYY> ReadInitFile() IFG = 20\n");
  EXPECT_NE(user, std::string::npos) << gap.err;
  EXPECT_NE(given, std::string::npos) << gap.err;
  EXPECT_LT(user, given) << gap.err;
  // The private copy is gone; the user's file is as it was.
  std::ifstream kept(file);
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "INT 1 = 1");

  unlink(file.c_str());
  rmdir(directory.c_str());
}

TEST(ToolPoll, PlainLinesPerRoundWhenNotOnATerminal) {
  ToolRun run = RunTool({"poll", "NUL", "01SET", "05OST1", "--count", "2", "--interval", "0"});
  EXPECT_EQ(run.exitCode, 2);
  const std::string dead =
      "no answer from node 0(1|5) \\((SET|OST) asked once, then TMP 3 times as the node test\\)";
  const std::regex expected(
      "round 1: 01SET = -, " + dead +
      ", \\d+ ms, failures 1 of 1\n"
      "round 1: 05OST1 = -, " +
      dead +
      ", \\d+ ms, failures 1 of 1\n"
      "no gate got through, or the port failed: the port is closed and opened again before each "
      "round that follows such a round\n"
      "round 2: 01SET = -, " +
      dead +
      ", \\d+ ms, failures 2 of 2\n"
      "round 2: 05OST1 = -, " +
      dead +
      ", \\d+ ms, failures 2 of 2\n"
      "--- 2 rounds ---\n"
      "01SET: 2 reads, 2 failed \\(100%\\), min/avg/max \\d+/\\d+/\\d+ ms\n"
      "05OST1: 2 reads, 2 failed \\(100%\\), min/avg/max \\d+/\\d+/\\d+ ms\n");
  EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out;
  EXPECT_FALSE(Has(run.out, "\x1b")) << run.out;

  ToolRun bad = RunTool({"poll", "NUL", "01SET", "01XYZ", "--count", "1"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_FALSE(Has(bad.out, "round")) << bad.out;
}

TEST(ToolScan, NoNodeAnswersOnTheNullDevice) {
  ToolRun run = RunTool({"scan", "NUL", "--nodes", "1-2"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "0 of 2 nodes answer\n");
  EXPECT_EQ(run.err, "");  // no progress bar when stderr is not a terminal
}

}  // namespace
}  // namespace tcudv::host::test
