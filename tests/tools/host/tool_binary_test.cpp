// The built tcudv, run as a user runs it: what it shows without opening a port.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace tcudv::host::test {
namespace {

// Builds the banner's border, a character repeated 65 times.
std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ToolInfo, ShowsTheDriversTextsDefaultsAndWorkspaceSize) {
  // No directory is given, so the tool runs in the test's own working directory. info loads the
  // driver but opens no port.
  ToolRun run = RunTool({"info"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "name:            Red Lion Controls, TCU and PCU\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "description:     Temperature Control Unit and Process Control Unit\n"))
      << run.out;
  // These are exact figures reported by the driver. They change whenever the driver's workspace or
  // defaults change.
  EXPECT_TRUE(Has(run.out, "workspace size:  2896 bytes\n")) << run.out;
  // The reply time-out is given in units, each shown as 10 ms.
  EXPECT_TRUE(Has(run.out, "reply time-out:  4 (40 ms)\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "line:            9600 baud, 7 data bits, even parity, 1 stop bit\n"))
      << run.out;
  // The banner is printed in box-drawing characters, with a 65-wide top border.
  EXPECT_TRUE(Has(run.out, "banner:\n\u2554" + Repeat("\u2550", 65) + "\u2557\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "\u2551  TCUDV :  RED Lion-PLC LDI-driver (32 bit)")) << run.out;
  // The output must hold no backspace character.
  EXPECT_FALSE(Has(run.out, "\x08"));
  EXPECT_EQ(run.err, "");
}

TEST(ToolLog, DriverLinesReachStderrWithTheirLevelOnlyWithLog) {
  // --log comes before the command. The driver's lines then reach stderr, each prefixed with its
  // level.
  ToolRun logged = RunTool({"--log", "info"});
  EXPECT_EQ(logged.exitCode, 0);
  EXPECT_TRUE(Has(logged.err, "[level 8] LDIYY> GetLdiInfo() exited\n")) << logged.err;

  ToolRun quiet = RunTool({"info"});
  EXPECT_FALSE(Has(quiet.err, "LDIYY>")) << quiet.err;
}

TEST(ToolHelp, EveryCommandHasItsOwnHelp) {
  const struct {
    std::vector<std::string> args;
    const char* start;
  } cases[] = {
      {{"--help"}, "tcudv: the TCUDVNT driver's host"},
      {{"help"}, "tcudv: the TCUDVNT driver's host"},
      {{"info", "--help"}, "usage: tcudv info"},
      {{"read", "--help"}, "usage: tcudv read [PORT] GATE..."},
      {{"write", "-h"}, "usage: tcudv write [PORT] GATE=VALUE..."},
      {{"poll", "--help"}, "usage: tcudv poll [PORT] GATE..."},
      {{"help", "scan"}, "usage: tcudv scan [PORT]"},
      {{"gates", "--help"}, "usage: tcudv gates"},
      {{"help", "ports"}, "usage: tcudv ports"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 0);
    // rfind at position 0 is a prefix test.
    EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
    EXPECT_TRUE(Has(run.out, "exit codes")) << run.out;
    // Every placeholder is filled in with this platform's names.
    EXPECT_FALSE(Has(run.out, "@")) << run.out;
    // Those that load the driver name its library (gates and ports load none).
    const bool loadsTheDriver =
        c.args.back() != "gates" && c.args.front() != "gates" && c.args.back() != "ports";
    EXPECT_EQ(Has(run.out, "libtcudvnt.so"), loadsTheDriver) << run.out;
    EXPECT_EQ(run.err, "");
    // 78 columns: an 80-column terminal, and the man page's indent of 2, take every line.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
  }
}

TEST(ToolUsage, BadCommandLinesExitWith64AndAHint) {
  // Each of these must exit 64, print a hint naming tcudv on stderr, and print nothing on stdout.
  const std::vector<std::string> cases[] = {
      {},
      {"frobnicate"},
      {"read", "NUL"},
      {"write", "NUL", "01SET"},
      {"read", "NUL", "01SET", "--interval", "5"},
      {"read", "NUL", "01SET", "--baud", "115200"},
      {"scan", "NUL", "--nodes", "0-3"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(Joined(args));
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_TRUE(Has(run.err, "try 'tcudv")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ToolVersion, NamesTheToolAndTheDriversVersionLine) {
  // The flag is checked both alone and after a command.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"read", "--version"}}) {
    SCOPED_TRACE(Joined(args));
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The driver's version line holds its build date and time, which change with every build, so
    // the line is matched by a pattern.
    const std::regex expected(
        "tcudv \\d+\\.\\d+\\.\\d+\n"
        "driver .*libtcudvnt\\.so\n"
        "LDIYY> version compiled on [A-Z][a-z]{2} [ 0-9]\\d \\d{4} at time \\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(std::regex_match(run.out, expected)) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(ToolUsage, AnUnknownOptionPointsToItsCommandsHelp) {
  ToolRun run = RunTool({"scan", "NUL", "--bogus"});
  EXPECT_EQ(run.exitCode, 64);
  // The whole of stderr is compared. The hint names the help of the command in use, not the
  // general help.
  EXPECT_EQ(run.err, "tcudv: unknown option '--bogus'\ntry 'tcudv scan --help'\n");
  ToolRun reversed = RunTool({"scan", "NUL", "--nodes", "5-3"});
  EXPECT_EQ(reversed.exitCode, 64);
  EXPECT_EQ(reversed.err,
            "tcudv: --nodes '5-3': the range 5-3 runs backwards; did you mean 3-5?\n"
            "try 'tcudv scan --help'\n");
}

TEST(ToolDriver, ADriverThatCannotBeLoadedIsReported) {
  // A driver that cannot be loaded exits 1, and its path is named on stderr.
  ToolRun run = RunTool({"info", "--driver", "/nonexist/libtcudvnt.so"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Has(run.err, "cannot load the driver /nonexist/libtcudvnt.so")) << run.err;
}

}  // namespace
}  // namespace tcudv::host::test
