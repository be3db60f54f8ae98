/*
 * ParseOptions fills an Options from a list of arguments and gives back error text, empty when the
 * arguments are accepted. Options holds the serial device and its settings, a link path, the log,
 * event and state files, and under `line` what the simulated line does: nodes served, silent
 * nodes, ids left unanswered, decimals, drift, delays, seed, fault rates and start values.
 * ApplyDecimalsLine reads one line of the driver's initialisation file into a DecimalsTable that
 * starts from DefaultDecimals. HelpText and VersionText give the texts shown for the help and
 * version options.
 */
#include "sim/cli/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/controllers/decimals_config.h"

namespace tcudv::sim {
namespace {

// The help names the program first, as its man page's NAME line takes it,
// and keeps to 78 columns, as an 80-column terminal and the page's indent need.
TEST(SimOptions, HelpFitsEightyColumnsAndBeginsWithTheName) {
  const std::string help = HelpText();
  // rfind with position 0 can only match at the start, so this checks that the help begins with
  // the name.
  EXPECT_EQ(help.rfind("tcudv-sim: ", 0), 0u) << help;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
}

// With no arguments: node 1 only, no device, no log, seed 1 and no faults.
TEST(SimOptions, DefaultsServeNodeOneOnAPseudoTerminal) {
  Options options;
  ASSERT_EQ(ParseOptions({}, options), "");
  EXPECT_EQ(options.line.nodes, std::set<int>{1});
  EXPECT_TRUE(options.device.empty());
  EXPECT_FALSE(options.log);
  EXPECT_EQ(options.line.seed, 1u);
  EXPECT_EQ(options.line.faultRates, FaultRates{});
}

TEST(SimOptions, ReadsEveryOption) {
  Options options;
  // Options take their value either as the next argument or after "=", as "--silent=5". Nodes take
  // ranges and lists, and names may be lowercase, as "pwr". A drift of 0.25 is kept as 250
  // thousandths, and the seed takes the largest 64-bit value.
  const std::vector<std::string> args = {"--nodes",      "1-3,7",
                                         "--silent=5",   "--unanswered",
                                         "3:SET,pwr",    "--unanswered",
                                         "7:OST",        "--decimals",
                                         "2:SET=1",      "--drift",
                                         "0.25",         "--delay",
                                         "30",           "--fault-delay=250",
                                         "--seed",       "18446744073709551615",
                                         "--fault-rate", "hash=0.1,cut=0.2",
                                         "--link",       "/tmp/x",
                                         "--log-file",   "/tmp/log",
                                         "--events",     "/tmp/ev",
                                         "--state-file", "/tmp/st"};
  ASSERT_EQ(ParseOptions(args, options), "");
  EXPECT_EQ(options.line.nodes, (std::set<int>{1, 2, 3, 7}));
  EXPECT_EQ(options.line.silent, std::set<int>{5});
  EXPECT_EQ(options.line.unanswered.at(3), (std::set<ValueId>{kIdB, kIdC}));
  EXPECT_EQ(options.line.unanswered.at(7), std::set<ValueId>{kIdW});
  EXPECT_EQ(options.line.decimals[2][kIdB], 1);
  EXPECT_EQ(options.line.decimals[3][kIdB], 0);
  EXPECT_EQ(options.line.driftMilliPerSecond, 250);
  EXPECT_EQ(options.line.delayMs, 30);
  EXPECT_EQ(options.line.lateDelayMs, 250);
  EXPECT_EQ(options.line.seed, 18446744073709551615ull);
  EXPECT_DOUBLE_EQ(options.line.faultRates[static_cast<int>(Fault::kCut)], 0.2);
  EXPECT_EQ(options.linkPath, "/tmp/x");
  // Giving a log file turns the log on, though no log option was given.
  EXPECT_TRUE(options.log);
  EXPECT_EQ(options.logFile, "/tmp/log");
  EXPECT_EQ(options.eventsFile, "/tmp/ev");
  EXPECT_EQ(options.stateFile, "/tmp/st");

  Options device;
  ASSERT_EQ(ParseOptions({"--device", "/dev/ttyUSB0", "--baud", "19200", "--data", "8", "--parity",
                          "none", "--stop", "2"},
                         device),
            "");
  EXPECT_EQ(device.device, "/dev/ttyUSB0");
  EXPECT_EQ(device.serial.baud, 19200u);
  EXPECT_EQ(device.serial.dataBits, 8);
  // A parity of "none" is kept as the letter 'N'.
  EXPECT_EQ(device.serial.parity, 'N');
  EXPECT_EQ(device.serial.stopBits, 2);
}

TEST(SimOptions, StartValuesAndTheVersion) {
  Options options;
  // One --set may name several nodes, here 1 and 3, and several values; they are kept in
  // thousandths, so 250 becomes 250000, -1.5 becomes -1500 and RAT=0.5 becomes 500.
  ASSERT_EQ(ParseOptions({"--nodes", "1-3", "--set", "1,3:tmp=250,SET=-1.5", "--set", "2:RAT=0.5",
                          "--version"},
                         options),
            "");
  EXPECT_EQ(options.line.startValues.at(1),
            (std::map<ValueId, int64_t>{{kIdA, 250000}, {kIdB, -1500}}));
  EXPECT_EQ(options.line.startValues.at(3).at(kIdA), 250000);
  EXPECT_EQ(options.line.startValues.at(2), (std::map<ValueId, int64_t>{{kIdO, 500}}));
  // Asking for the version does not stop the parse; it only sets the flag.
  EXPECT_TRUE(options.version);
  EXPECT_EQ(VersionText().rfind("tcudv-sim ", 0), 0u);
}

TEST(SimOptions, RefusesBadUsage) {
  // Each of these is refused: nodes outside 1 to 99, a reversed range or an empty entry; an id for
  // a node that is not served; more than 3 decimals; a negative drift; a delay over 60000 ms or
  // below 0; a seed past 2^64 - 1; rates adding up to more than 1; serial settings without a
  // device, or a device together with a link; an unknown option or a stray argument; and values
  // that are not held, have no value or are not numbers.
  const std::vector<std::vector<std::string>> cases = {
      {"--nodes", "0"},
      {"--nodes", "1-100"},
      {"--nodes", "3-1"},
      {"--nodes", "1,,2"},
      {"--nodes"},
      {"--silent", "x"},
      {"--unanswered", "3:SET"},  // node 3 does not exist
      {"--unanswered", "1:CTR"},  // never read anyway
      {"--unanswered", "1"},
      {"--decimals", "1:SET=4"},
      {"--decimals", "1:OST=1"},
      {"--decimals", "SET=1"},
      {"--decimals", "1:XYZ=1"},
      {"--drift", "-1"},
      {"--delay", "60001"},
      {"--delay", "-5"},
      {"--seed", "18446744073709551616"},
      {"--fault-rate", "drop=0.7,cut=0.7"},
      {"--baud", "9600"},  // needs --device
      {"--device", "/dev/ttyS0", "--link", "/tmp/x"},
      {"--device", "/dev/ttyS0", "--baud", "12345"},
      {"--device", "/dev/ttyS0", "--data", "9"},
      {"--device", "/dev/ttyS0", "--parity", "mark"},
      {"--device", "/dev/ttyS0", "--stop", "3"},
      {"--log=yes"},
      {"--verbose"},
      {"stray"},
      {"--set", "2:TMP=250"},  // node 2 does not exist
      {"--set", "1:DEV=5"},    // worked out, not held
      {"--set", "1:OST=1"},
      {"--set", "1:TMP"},
      {"--set", "1:TMP=hot"},
      {"--set", "TMP=250"},
  };
  // Each case gets fresh Options and must give a non-empty error; what a refused parse leaves in
  // the Options is not checked.
  for (const auto& args : cases) {
    Options options;
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_NE(ParseOptions(args, options), "") << joined;
  }
}

TEST(SimDecimals, ReadsTheDriversInitialisationFileLines) {
  struct Case {
    const char* line;
    bool ok;
    int node;  // where to look afterwards
    ValueId id;
    int decimals;
  };
  // A line is a name, a node, "=" and the decimals. Spaces are optional, and a "; note" after the
  // value and a trailing CR are dropped; the name must be uppercase and start the line, the node
  // may be 0 but not 100, and the decimals run from 0 to 3. Blank lines and other settings with
  // "=", as IFG, are accepted and leave the table alone. A line that holds only a note, or a
  // setting with no "=", is refused.
  const Case cases[] = {
      {"SET 5 = 2", true, 5, kIdB, 2},
      {"SET5=2", true, 5, kIdB, 2},
      {"SET 5 = 2 ; note", true, 5, kIdB, 2},
      {"SET 5 = 2\r", true, 5, kIdB, 2},
      {"RSP 5 = 3", true, 5, kIdBB, 3},
      {"TMP 0 = 2", true, 0, kIdA, 2},
      {"RESOLUTION 7 = 1", true, 7, kIdG, 1},
      {"A1R 7 = 3", true, 7, kIdG, 0},  // A1R's own decimals, not AL1's
      {"IFG = 250", true, 5, kIdB, 0},
      {"", true, 5, kIdB, 0},
      {"   ", true, 5, kIdB, 0},
      {"SET 5 = 4", false, 5, kIdB, 0},
      {"SET 100 = 1", false, 5, kIdB, 0},
      {"SET 5 = -1", false, 5, kIdB, 0},
      {"set 5 = 2", false, 5, kIdB, 0},
      {" SET 5 = 2", false, 5, kIdB, 0},
      {"; note", false, 5, kIdB, 0},
      {"IFG 250", false, 5, kIdB, 0},
      {"RESOLUTION 7 = 9", false, 7, kIdG, 0},
  };
  for (const Case& c : cases) {
    DecimalsTable table = DefaultDecimals();
    // Each case starts from the defaults and checks a single entry afterwards, which for a refused
    // line is its default.
    const std::string error = ApplyDecimalsLine(c.line, table);
    EXPECT_EQ(error.empty(), c.ok) << '"' << c.line << "\": " << error;
    EXPECT_EQ(table[c.node][c.id], c.decimals) << c.line;
  }
}

// RESOLUTION sets only its own ids, here kIdA, kIdG, kIdH, kIdI and kIdM, and SET on the next line
// overrides its effect on kIdB; ids outside it and other nodes keep their defaults.
TEST(SimDecimals, ResolutionCoversItsParametersOnlyAndLaterLinesWin) {
  DecimalsTable table = DefaultDecimals();
  ASSERT_EQ(ApplyDecimalsLine("RESOLUTION 7 = 1", table), "");
  ASSERT_EQ(ApplyDecimalsLine("SET 7 = 0", table), "");
  for (const ValueId id : {kIdA, kIdG, kIdH, kIdI, kIdM}) EXPECT_EQ(table[7][id], 1) << id;
  EXPECT_EQ(table[7][kIdB], 0);
  EXPECT_EQ(table[7][kIdC], 1);  // PWR keeps its default
  EXPECT_EQ(table[7][kIdE], 0);  // INT too
  EXPECT_EQ(table[6][kIdA], 0);  // other nodes untouched
}

TEST(SimDecimals, AFileIsReadInOrderAndABadLineIsNamed) {
  const std::string path = testing::TempDir() + "tcudv_sim_decimals_test.int";
  {
    std::ofstream file(path);
    // CR LF and LF endings and a blank line are all taken; the file is read first and --decimals
    // afterwards, so 7:TMP=3 wins over the RESOLUTION line, which leaves kIdB at 1.
    file << "SET 5 = 2\r\n\r\nRESOLUTION 7 = 1\nIFG = 250\n";
  }
  Options options;
  ASSERT_EQ(ParseOptions({"--decimals-file", path, "--decimals", "7:TMP=3"}, options), "");
  EXPECT_EQ(options.line.decimals[5][kIdB], 2);
  EXPECT_EQ(options.line.decimals[7][kIdB], 1);
  EXPECT_EQ(options.line.decimals[7][kIdA], 3);
  {
    std::ofstream file(path);
    file << "SET 5 = 2\nSET 5 = 9\n";
  }
  Options bad;
  const std::string error = ParseOptions({"--decimals-file", path}, bad);
  // The bad value 9 sits on the file's second line, and the error must name that line.
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  std::remove(path.c_str());
  Options missing;
  // Once the file is removed, the same option must fail rather than leave the decimals at their
  // defaults.
  EXPECT_NE(ParseOptions({"--decimals-file", path}, missing), "");
}

}  // namespace
}  // namespace tcudv::sim
