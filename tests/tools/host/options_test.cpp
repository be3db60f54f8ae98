/*
 * Tests ParseCommandLine against whole argument vectors. Each good case builds its expected
 * Options by applying a lambda to default-constructed Options, then compares the whole struct with
 * ==. Each bad case only checks that a fragment appears somewhere in the error text. Further tests
 * cover getopt-style short options, that the command is still recorded when an option is bad, and
 * how a default port given as the second argument fills in when the words begin with a gate. A
 * last test checks that CommandName and CommandNamed undo each other for every command. Joined
 * exists only to label each case in SCOPED_TRACE, so a failure names the command line that caused
 * it.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tcudv::host {
namespace {

// Puts a single space between words and none before the first, so {"read", "NUL"} gives "read
// NUL"; the text is only a trace label and is never parsed back.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// A command line paired with the changes it should make to default Options; every field the lambda
// leaves alone must keep its default, or the == check fails.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(Options&)> expect;  // applied to the default options
};

TEST(Options, SoundCommandLinesGiveTheirOptions) {
  const GoodCase cases[] = {
      {{"info"}, [](Options& o) { o.command = Command::kInfo; }},
      {{"--log", "info", "--driver", "/opt/x.so"},
       [](Options& o) {
         o.command = Command::kInfo;
         o.log = true;
         o.driverPath = "/opt/x.so";
       }},
      {{"read", "NUL", "01SET", "05OST3"},
       [](Options& o) {
         o.command = Command::kRead;
         o.port = "NUL";
         o.gates = {"01SET", "05OST3"};
       }},
      {{"read", "--timeout=45", "/dev/ttyS0", "01TMP", "--baud", "19200", "--data", "8", "--parity",
        "N", "--stop", "1.5", "--instance", "12"},
       [](Options& o) {
         // Options may follow the positional words and take either spelling, "--timeout=45" or
         // "--timeout 45"; "N" becomes parity code 0 and "1.5" stop-bit code 1, the same codes
         // ParseParity and ParseStopBits give.
         o.command = Command::kRead;
         o.port = "/dev/ttyS0";
         o.gates = {"01TMP"};
         o.timeoutMs = 45;
         o.baudRate = 19200;
         o.dataBits = 8;
         o.parity = 0;
         o.stopBits = 1;
         o.instance = 12;
       }},
      {{"write", "NUL", "01SET=-12.5", "07A1R=", "01INT=5=6"},
       [](Options& o) {
         o.command = Command::kWrite;
         o.port = "NUL";
         // Only the first '=' splits an assignment: "01INT=5=6" gives gate 01INT with value "5=6",
         // and "07A1R=" keeps an empty value rather than being refused.
         o.assignments = {{"01SET", "-12.5"}, {"07A1R", ""}, {"01INT", "5=6"}};
       }},
      {{"poll", "NUL", "01SET", "--interval", "0", "--count", "3", "--parity", "odd"},
       [](Options& o) {
         o.command = Command::kPoll;
         o.port = "NUL";
         o.gates = {"01SET"};
         // An interval of 0 is accepted, so zero lies inside the poll interval's range.
         o.intervalMs = 0;
         o.count = 3;
         o.parity = 1;
       }},
      {{"scan", "ttyUSB0", "--nodes", "3-5,1,4"},
       [](Options& o) {
         o.command = Command::kScan;
         o.port = "ttyUSB0";
         // The node list comes back sorted with duplicates merged: "3-5,1,4" expands to 3,4,5,1,4
         // and ends as 1,3,4,5.
         o.nodes = {1, 3, 4, 5};
       }},
      // After "--" a word that looks like an option is a gate.
      {{"read", "NUL", "--", "--log"},
       [](Options& o) {
         o.command = Command::kRead;
         o.port = "NUL";
         o.gates = {"--log"};
       }},
      {{"--help"}, [](Options& o) { o.help = true; }},
      {{"--version"}, [](Options& o) { o.version = true; }},
      {{"write", "NUL", "01SET=1", "--verify", "--gap", "0", "--format", "json"},
       [](Options& o) {
         o.command = Command::kWrite;
         o.port = "NUL";
         o.assignments = {{"01SET", "1"}};
         o.verify = true;
         o.gapMs = 0;
         // A gap of 0 is accepted, and "json" selects kJson; --verify is allowed here because the
         // command is write.
         o.format = OutputFormat::kJson;
       }},
      {{"poll", "NUL", "01SET", "--timestamp", "--format=text"},
       [](Options& o) {
         o.command = Command::kPoll;
         o.port = "NUL";
         o.gates = {"01SET"};
         // The lambda leaves format at its default, so "--format=text" must yield exactly the
         // default format; --timestamp is accepted alongside it.
         o.timestamp = true;
       }},
      {{"help", "write"},
       [](Options& o) {
         o.help = true;
         // "help write" sets the help flag and records write as the command without asking for a
         // port or assignments.
         o.command = Command::kWrite;
       }},
      // The short options of the serial tools, and option values in any case.
      {{"read", "-b", "19200", "-d", "8", "-s", "2", "-P", "Even", "-t", "100", "-q", "NUL",
        "01SET"},
       [](Options& o) {
         o.command = Command::kRead;
         o.port = "NUL";
         o.gates = {"01SET"};
         o.baudRate = 19200;
         o.dataBits = 8;
         o.stopBits = 2;
         o.parity = 2;
         o.timeoutMs = 100;
         // -q sets valueOnly, and after the bundle of options "NUL" and "01SET" are still taken as
         // port and gate.
         o.valueOnly = true;
       }},
      {{"info", "--log-file", "run.log"},
       [](Options& o) {
         o.command = Command::kInfo;
         o.logFile = "run.log";
       }},
      {{"scan", "NUL", "--format", "Csv"},
       [](Options& o) {
         o.command = Command::kScan;
         o.port = "NUL";
         // "Csv" in mixed case still selects kCsv.
         o.format = OutputFormat::kCsv;
       }},
      {{"gates"}, [](Options& o) { o.command = Command::kGates; }},
      {{"ports"}, [](Options& o) { o.command = Command::kPorts; }},
      {{"read", "NUL", "01SET", "--trace"},
       [](Options& o) {
         o.command = Command::kRead;
         o.port = "NUL";
         o.gates = {"01SET"};
         o.trace = true;
       }},
      // A trace file is a trace.
      {{"timing", "ttyUSB0", "--nodes", "1-3", "--trace-file", "t.txt", "-t", "500"},
       [](Options& o) {
         o.command = Command::kTiming;
         o.port = "ttyUSB0";
         // A range "1-3" expands to every node from 1 to 3 inclusive.
         o.nodes = {1, 2, 3};
         o.trace = true;
         o.traceFile = "t.txt";
         o.timeoutMs = 500;
       }},
      // Help needs none of the command's words and ignores options it would refuse.
      {{"poll", "-h", "--nodes", "1"},
       [](Options& o) {
         o.help = true;
         // Port, gates and nodes stay at their defaults here: the "1" after --nodes is neither
         // stored nor refused.
         o.command = Command::kPoll;
       }},
  };
  // For each case the error must be empty and every field must equal the expected Options, so any
  // field the parser sets beyond what the lambda names makes the case fail.
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.error, "");
    Options expected;
    c.expect(expected);
    EXPECT_TRUE(parsed.options == expected);
  }
}

// Short options as getopt takes them: a value attached, switches bundled.
TEST(Options, ShortOptionsTakeAttachedValuesAndBundle) {
  // The separate spelling is the reference; each bundled or attached spelling below must give
  // Options equal to it in every field.
  const ParsedCommandLine separate =
      ParseCommandLine({"read", "-q", "-t", "100", "-b", "4800", "NUL", "01SET"});
  ASSERT_EQ(separate.error, "");
  EXPECT_EQ(separate.options.timeoutMs, 100u);
  EXPECT_EQ(separate.options.baudRate, 4800u);
  EXPECT_TRUE(separate.options.valueOnly);
  // "-t100" attaches a value; "-qb 4800" bundles the switch q with b, which takes the next word;
  // "-qt100" bundles and attaches at once; "-b=4800" is also read as 4800; options may come after
  // the port and between gates.
  const std::vector<std::string> spellings[] = {
      {"read", "-t100", "-qb", "4800", "NUL", "01SET"},
      {"read", "-qt", "100", "-b4800", "NUL", "01SET"},
      {"read", "NUL", "-qt100", "01SET", "-b=4800"},
  };
  for (const auto& args : spellings) {
    SCOPED_TRACE(Joined(args));
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options == separate.options);
  }
}

// errorPart is matched as a substring, so a message may carry more text, such as a hint, without
// breaking the case.
struct BadCase {
  std::vector<std::string> args;
  std::string errorPart;
};

TEST(Options, BadCommandLinesAreRefusedWithTheReason) {
  // The cases fix the ranges the parser enforces: a timeout from 10 to 600000 with no exponent
  // form, a baud rate that fits 16 bits (so both 115200 and 0 fail), 5 to 8 data bits, nodes from
  // 1 to 99 with every range ascending, a gap from 0 to 65535, and an instance that refuses -1 and
  // 4294967296, which is 2^32. An option that belongs to other commands is refused with those
  // commands listed, and a first word that looks like a gate is reported as a gate rather than
  // taken as the port.
  const BadCase cases[] = {
      {{}, "no command"},
      {{"--log"}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"read"}, "a port and at least one gate"},
      {{"read", "NUL"}, "a port and at least one gate"},
      {{"poll", "NUL"}, "a port and at least one gate"},
      {{"scan"}, "one port"},
      {{"scan", "NUL", "01TMP"}, "one port"},
      {{"info", "NUL"}, "no port or gates"},
      {{"write", "NUL"}, "GATE=VALUE"},
      {{"write", "NUL", "01SET"}, "not '01SET'"},
      {{"write", "NUL", "=5"}, "not '=5'"},
      {{"read", "NUL", "01SET", "--bogus"}, "unknown option '--bogus'"},
      {{"read", "NUL", "01SET", "-x"}, "unknown option '-x'"},
      {{"read", "NUL", "01SET", "--timeout"}, "--timeout needs a value"},
      {{"read", "NUL", "01SET", "--log=1"}, "--log takes no value"},
      {{"read", "NUL", "01SET", "--interval", "5"}, "--interval is an option of poll"},
      {{"read", "NUL", "01SET", "--nodes", "1-3"}, "--nodes is an option of scan"},
      {{"info", "--baud", "9600"}, "--baud is an option of read, write, poll, scan"},
      {{"read", "NUL", "01SET", "--timeout", "9"}, "10 to 600000"},
      {{"read", "NUL", "01SET", "--timeout", "600001"}, "10 to 600000"},
      {{"read", "NUL", "01SET", "--timeout", "1e3"}, "10 to 600000"},
      {{"read", "NUL", "01SET", "--baud", "115200"}, "16 bits"},
      {{"read", "NUL", "01SET", "--baud", "0"}, "16 bits"},
      {{"read", "NUL", "01SET", "--data", "9"}, "5 to 8"},
      {{"read", "NUL", "01SET", "--parity", "x"}, "none, odd, even"},
      {{"read", "NUL", "01SET", "--stop", "3"}, "1, 1.5 or 2"},
      {{"read", "NUL", "01SET", "--instance", "-1"}, "instance"},
      {{"read", "NUL", "01SET", "--instance", "4294967296"}, "instance"},
      {{"poll", "NUL", "01SET", "--count", "two"}, "count"},
      {{"scan", "NUL", "--nodes", "0-5"}, "1 to 99"},
      {{"scan", "NUL", "--nodes", "5-3"}, "the range 5-3 runs backwards; did you mean 3-5?"},
      {{"scan", "NUL", "--nodes", "1,9-2"}, "the range 9-2 runs backwards"},
      {{"read", "NUL", "01SET", "--gap", "65536"}, "0 to 65535"},
      {{"read", "NUL", "01SET", "--format", "xml"}, "text, csv or json"},
      {{"read", "NUL", "01SET", "--verify"}, "--verify is an option of write"},
      {{"read", "NUL", "01SET", "--format", "csv", "--timestamp"}, "--timestamp is for text"},
      {{"scan", "NUL", "--nodes", ""}, "1 to 99"},
      {{"read", "NUL", "01SET", "--driver="}, "path"},
      {{"read", "NUL", "01SET", "--log-file="}, "--log-file '': give the path of the file"},
      {{"gates", "--log-file", "x"}, "--log-file is an option of info, read, write, poll, scan"},
      {{"read", "01SET"}, "the first argument of read is the port, and '01SET' is a gate"},
      {{"write", "01SET=150"},
       "the first argument of write is the port, and '01SET=150' is a gate"},
      {{"poll", "05ost3"}, "the first argument of poll is the port"},
      // No port begins with a digit: a mistyped gate is told as a gate.
      {{"read", "1SET"}, "the first argument of read is the port, and '1SET' is a gate"},
      {{"read", "-qt"}, "-t needs a value"},
      {{"read", "NUL", "01SET", "-t1e3"}, "-t '1e3': the reply time-out is 10 to 600000"},
      {{"read", "NUL", "01SET", "-qx"}, "unknown option '-x'"},
      {{"read", "NUL", "01SET", "-b"}, "-b needs a value"},
      {{"read", "NUL", "01SET", "-P", "x"}, "-P 'x': parity is none, odd, even"},
      {{"read", "NUL", "01SET", "-q", "--format", "csv"}, "-q gives the values alone"},
      {{"write", "NUL", "01SET=1", "-q"}, "-q is an option of read"},
      {{"gates", "NUL"}, "gates takes no port or gates"},
      {{"timing"}, "timing takes one port"},
      {{"timing", "NUL", "01TMP"}, "timing takes one port"},
      {{"timing", "NUL", "--format", "csv"}, "--format is an option of read, write, poll, scan"},
      {{"info", "--trace"}, "--trace is an option of read, write, poll, scan, timing"},
      {{"read", "NUL", "01SET", "--trace-file="}, "--trace-file '': give the path of the file"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    ParsedCommandLine parsed = ParseCommandLine(c.args);
    // find returns npos when the fragment is missing, and the streamed error text shows in the
    // failure message what the parser said instead.
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
  }
}

// The hint after a bad option names the command's own help, so the command
// must be known even when the bad option stands before it.
TEST(Options, ABadOptionStillLeavesTheCommandKnown) {
  // The bad option comes before the command, after it, with its value missing, or together with a
  // second bad option; in each spelling the command must still come out as scan.
  const std::vector<std::string> cases[] = {
      {"--bogus", "scan", "NUL"},
      {"scan", "NUL", "--bogus"},
      {"scan", "--timeout"},
      {"-x", "scan", "NUL", "--also-bad"},
      {"--bogus", "--timeout", "scan", "NUL"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(Joined(args));
    ParsedCommandLine parsed = ParseCommandLine(args);
    // An error is reported, but the command field is filled in anyway so that the hint can name
    // the right help.
    EXPECT_NE(parsed.error, "");
    EXPECT_EQ(parsed.options.command, Command::kScan);
  }
}

// TCUDV_PORT stands in for the port when the words begin with a gate.
TEST(Options, TheDefaultPortServesWhenNoneIsGiven) {
  // Each case pairs a command line with the port and gates it should yield when "ttyUSB1" is the
  // default.
  const struct {
    std::vector<std::string> args;
    std::string port;
    std::vector<std::string> gates;
  } cases[] = {
      {{"read", "01SET", "01TMP"}, "ttyUSB1", {"01SET", "01TMP"}},
      // A mistyped gate is a gate for the driver to refuse, not the port.
      {{"read", "1SET"}, "ttyUSB1", {"1SET"}},
      {{"read", "ttyS0", "01SET"}, "ttyS0", {"01SET"}},
      {{"poll", "05OST3"}, "ttyUSB1", {"05OST3"}},
      {{"scan"}, "ttyUSB1", {}},
      {{"scan", "ttyS0"}, "ttyS0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // The second argument is the default port: when the first word after the command is a gate, or
    // there is no word at all, that default becomes the port; "ttyS0" is taken as the port because
    // it does not look like a gate.
    ParsedCommandLine parsed = ParseCommandLine(c.args, "ttyUSB1");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.port, c.port);
    EXPECT_EQ(parsed.options.gates, c.gates);
    // portFromVariable must be set exactly when the default was used; comparing against "ttyUSB1"
    // works because no case names that port itself.
    EXPECT_EQ(parsed.options.portFromVariable, c.port == "ttyUSB1");
  }
  // A write whose first word is an assignment also takes the default port and keeps the whole
  // assignment.
  ParsedCommandLine write = ParseCommandLine({"write", "01SET=150"}, "ttyUSB1");
  EXPECT_EQ(write.error, "");
  EXPECT_EQ(write.options.port, "ttyUSB1");
  EXPECT_EQ(write.options.assignments, (std::vector<GateAssignment>{{"01SET", "150"}}));
  // A default port does not stand in for gates: read with no gate is still refused.
  EXPECT_NE(ParseCommandLine({"read"}, "ttyUSB1").error, "");
}

TEST(Options, CommandNamesGoBothWays) {
  for (Command command : {Command::kInfo, Command::kRead, Command::kWrite, Command::kPoll,
                          Command::kScan, Command::kGates, Command::kPorts, Command::kTiming}) {
    // Each of the eight commands must map to its name and back to the same value.
    std::optional<Command> named = CommandNamed(CommandName(command));
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, command);
  }
  // "help" is no command; "help write" above sets the help flag instead.
  EXPECT_FALSE(CommandNamed("help").has_value());
}

}  // namespace
}  // namespace tcudv::host
