// tcudv-scenarios: plays a line of the scenario table against a tool given as
// a command, for the wine run (scripts/wine_test.sh), which starts the
// simulator and makes wine's ports itself.
//
//   tcudv-scenarios lines TABLE SIDE
//       prints the names of the lines with a run for SIDE, one a line
//   tcudv-scenarios simulator TABLE LINE WORK
//       prints the simulator's arguments of LINE, one a line
//   tcudv-scenarios run TABLE LINE SIDE PORT WORK -- COMMAND...
//       plays LINE's runs of SIDE with COMMAND as the tool and PORT as {port};
//       prints one line per check and, for each run with a failed check, its
//       output, log and frames; exit 0 when every check passed, 1 if not, 64
//       for a command line or table it cannot take
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "scenario_play.h"
#include "scenario_table.h"

namespace {

using tcudv::test::ForSide;
using tcudv::test::PlayContext;
using tcudv::test::Played;
using tcudv::test::ScenarioLine;
using tcudv::test::ScenarioRun;

constexpr int kUsage = 64;

int Usage() {
  std::cerr << "usage: tcudv-scenarios lines TABLE SIDE\n"
               "       tcudv-scenarios simulator TABLE LINE WORK\n"
               "       tcudv-scenarios run TABLE LINE SIDE PORT WORK -- COMMAND...\n";
  return kUsage;
}

void Show(const std::string& path) {
  std::cout << "--- " << path.substr(path.rfind('/') + 1) << "\n";
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) std::cout << line << "\n";
}

int Play(const ScenarioLine& line, const PlayContext& context) {
  int checks = 0;
  int failures = 0;
  std::vector<std::string> failed;
  for (const ScenarioRun& run : line.runs) {
    if (!ForSide(run.side, context.side)) continue;
    const Played played = PlayRun(run, context);
    std::cout << run.name << ": " << played.summary << "\n";
    const int before = failures;
    for (const auto& verdict : played.verdicts) {
      ++checks;
      failures += verdict.ok ? 0 : 1;
      std::cout << (verdict.ok ? "  ok    " : "  FAIL  ") << run.name << ": " << verdict.what
                << "\n";
    }
    if (failures != before) failed.push_back(run.name);
  }
  std::cout << "tcudv-scenarios: " << checks << " checks, " << failures << " failed\n";
  for (const std::string& name : failed) {
    for (const char* part : {".out", ".log", ".frames"}) Show(context.work + "/" + name + part);
  }
  return failures == 0 ? 0 : 1;
}

bool KnownSide(const std::string& side) {
  return side == "wine" || side == "native";
}

// The lines that have a run for `side`.
int ListLines(const std::vector<ScenarioLine>& lines, const std::string& side) {
  if (!KnownSide(side)) return Usage();
  for (const ScenarioLine& line : lines) {
    const auto played = [&](const ScenarioRun& run) { return ForSide(run.side, side); };
    if (std::any_of(line.runs.begin(), line.runs.end(), played)) std::cout << line.name << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) return Usage();
  const tcudv::test::ScenarioTable table = tcudv::test::ReadScenarioTable(args[1]);
  if (!table.error.empty()) {
    std::cerr << "tcudv-scenarios: " << table.error << "\n";
    return kUsage;
  }
  if (args[0] == "lines" && args.size() == 3) return ListLines(table.lines, args[2]);
  if (args.size() < 4) return Usage();
  const ScenarioLine* line = nullptr;
  for (const ScenarioLine& candidate : table.lines) {
    if (candidate.name == args[2]) line = &candidate;
  }
  if (line == nullptr) {
    std::cerr << "tcudv-scenarios: no line " << args[2] << " in " << args[1] << "\n";
    return kUsage;
  }
  if (args[0] == "simulator" && args.size() == 4) {
    for (const std::string& arg : tcudv::test::Substituted(line->simArgs, "", args[3])) {
      std::cout << arg << "\n";
    }
    return 0;
  }
  if (args[0] != "run" || args.size() < 8 || args[6] != "--") return Usage();
  const PlayContext context{args[3], {args.begin() + 7, args.end()}, args[4], args[5]};
  if (!KnownSide(context.side)) return Usage();
  return Play(*line, context);
}
