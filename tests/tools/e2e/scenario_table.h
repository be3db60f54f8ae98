// The table of end-to-end scenarios (scenarios.txt): lines of controllers, the
// tool's runs against each, and what every run must show. Its format is
// written at the head of the table itself.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_TABLE_H
#define TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_TABLE_H

#include <string>
#include <vector>

#include "scenario_verbs.h"

namespace tcudv::test {

struct ScenarioRun {
  std::string side;
  std::string name;
  std::vector<std::string> args;
  std::vector<Check> checks;
};

struct ScenarioLine {
  std::string name;
  std::vector<std::string> simArgs;
  std::vector<ScenarioRun> runs;
};

struct ScenarioTable {
  std::vector<ScenarioLine> lines;
  std::string error;  // "FILE:LINE: what" when the table cannot be read
};

ScenarioTable ReadScenarioTable(const std::string& path);

// Whether a statement of `side` ("wine", "native" or empty) is for the side running.
inline bool ForSide(const std::string& side, const std::string& running) {
  return side.empty() || side == running;
}

// The arguments with {port} and {work} replaced.
std::vector<std::string> Substituted(const std::vector<std::string>& args, const std::string& port,
                                     const std::string& work);

}  // namespace tcudv::test

#endif
