// The scenario table's lines run natively: the simulator on a pseudo-terminal,
// the native tcudv and driver, every run and check of the native side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenario_play.h"
#include "scenario_table.h"
#include "sim_state.h"
#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

// Only the lines are kept and the error is dropped here; ReadsWithEveryLineARun is the test that
// fails on a table that cannot be read.
std::vector<ScenarioLine> TableLines() {
  return ReadScenarioTable(TCUDV_SCENARIOS).lines;
}

// A line without runs would play nothing and pass, so each one must have at least one.
TEST(ScenarioTable, ReadsWithEveryLineARun) {
  const ScenarioTable table = ReadScenarioTable(TCUDV_SCENARIOS);
  EXPECT_EQ(table.error, "");
  ASSERT_FALSE(table.lines.empty());
  for (const ScenarioLine& line : table.lines) EXPECT_FALSE(line.runs.empty()) << line.name;
}

// A table that cannot be read is refused, naming its line, rather than playing less.
TEST(ScenarioTable, RefusesWhatItCannotRead) {
  // Each case rewrites the same file and expects the path followed by ":LINE: what". For example,
  // "  exits 0" is not a known verb, so the statement is quoted whole.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"run r read\n", ":1: a run needs a line, a name and arguments"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  exits 0\n", ":3: cannot read '  exits 0'"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  use nothing\n", ":3: no group nothing"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  gaps 380\n", ":3: gaps needs more"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  exit two\n", ":3: exit needs a number"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  state x SET 1\n", ":3: state needs a number"},
      {"line l --nodes 1\nrun r read {port} 01SET\n  out~ 01SET = (\n",
       ":3: out~ needs a regular expression"},
      {"group g\n  exit 0\n", ":2: a group without its end"},
  };
  const std::string directory = MakeTempDirectory("scenario_table");
  for (const auto& c : cases) {
    const std::string path = directory + "/table.txt";
    std::ofstream(path) << c.text;
    EXPECT_EQ(ReadScenarioTable(path).error, path + c.error) << c.text;
  }
}

// The header's list of verbs is the one the player defines, line for line.
TEST(ScenarioTable, ItsHeaderListsTheVerbsThePlayerKnows) {
  std::ifstream in(TCUDV_SCENARIOS);
  std::vector<std::string> listed;
  bool within = false;
  // Collects the lines after "# The checks of a run:" up to the next line that is exactly "#",
  // which is itself left out. Without that heading, listed stays empty and the comparison fails.
  for (std::string line; std::getline(in, line) && !(within && line == "#");) {
    if (within) listed.push_back(line);
    within = within || line == "# The checks of a run:";
  }
  // Used only in the failure message, so the header as the player writes it can be pasted into the
  // table.
  std::string defined;
  for (const std::string& line : VerbsHeader()) defined += line + "\n";
  EXPECT_EQ(listed, VerbsHeader()) << "the verbs as the player defines them:\n" << defined;
}

// "use g" appends the group's native check to the wine run, so the run holds exit 0 and then the
// group's "log x", and the group's side stays on that check.
TEST(ScenarioTable, SidesAndGroupsGoWhereTheySay) {
  const std::string path = MakeTempDirectory("scenario_table") + "/table.txt";
  std::ofstream(path) << "line l --nodes 1 --decimals-file {work}/TCUDV00.INT\n"
                         "group g\n  native log x\nend\n"
                         "wine run r read {port} 01SET\n  exit 0\n  use g\n";
  const ScenarioTable table = ReadScenarioTable(path);
  ASSERT_EQ(table.error, "");
  ASSERT_EQ(table.lines.size(), 1u);
  const ScenarioRun& run = table.lines[0].runs.at(0);
  EXPECT_EQ(run.side, "wine");
  ASSERT_EQ(run.checks.size(), 2u);
  EXPECT_EQ(run.checks[1].side, "native");
  EXPECT_EQ(run.checks[1].text, "x");
  EXPECT_EQ(Substituted(run.args, "pts/3", "/w"),
            (std::vector<std::string>{"read", "pts/3", "01SET"}));
  EXPECT_EQ(Substituted(table.lines[0].simArgs, "", "/w").back(), "/w/TCUDV00.INT");
}

class Scenarios : public testing::TestWithParam<ScenarioLine> {};

TEST_P(Scenarios, EveryRunShowsWhatTheTableSays) {
  const ScenarioLine& line = GetParam();
  // Each line gets a fresh folder with its own copy of the init file, because the simulator's
  // arguments may name {work}/TCUDV00.INT. {port} is empty because the simulator has no port yet.
  const std::string work = MakeTempDirectory("scenario");
  std::filesystem::copy_file(TCUDV_EXAMPLE_INIT, work + "/TCUDV00.INT");
  std::vector<std::string> simArgs = Substituted(line.simArgs, "", work);
  // PlayRun finds the simulator's state and frames through these two files in the work folder.
  simArgs.insert(simArgs.end(),
                 {"--state-file", work + "/" + kStateFile, "--events", work + "/" + kEventsFile});
  SimProcess sim(TCUDV_SIM_PATH, simArgs);
  ASSERT_TRUE(sim.Started()) << sim.Stderr();
  const PlayContext context{"native", {TCUDV_PATH}, sim.PortName(), work};
  for (const ScenarioRun& run : line.runs) {
    // Wine-only runs are skipped here; a run with no side plays on both sides.
    if (!ForSide(run.side, context.side)) continue;
    const Played played = PlayRun(run, context);
    // Each failed verdict is its own failure, reported with the run's summary and the folder its
    // output stays in.
    for (const Verdict& verdict : played.verdicts) {
      EXPECT_TRUE(verdict.ok) << run.name << ": " << verdict.what << "\n"
                              << played.summary << "\n(output in " << work << ")";
    }
  }
}

// Each line becomes its own test, named after the line, so line names must be unique and made of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, Scenarios, testing::ValuesIn(TableLines()),
                         [](const testing::TestParamInfo<ScenarioLine>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tcudv::test
