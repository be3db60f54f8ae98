// One run of the scenario table played against a tool and a simulator that
// runs already: the tool started with its output in files of the work folder,
// the frames the simulator got meanwhile, and every check of the run judged by
// its verb. The native suite and the wine run both play through here.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_PLAY_H
#define TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_PLAY_H

#include <string>
#include <vector>

#include "scenario_table.h"
#include "scenario_verbs.h"

namespace tcudv::test {

struct PlayContext {
  std::string side;               // "wine" or "native"
  std::vector<std::string> tool;  // the command that runs the tool, as {"wine", "tcudv.exe"}
  std::string port;               // what {port} stands for
  std::string work;               // the runs' current folder, with the simulator's files
};

struct Played {
  std::string summary;  // the command, its exit status and the frames it caused
  std::vector<Verdict> verdicts;
};

// Leaves NAME.out, NAME.log (without carriage returns) and NAME.frames in the work folder.
Played PlayRun(const ScenarioRun& run, const PlayContext& context);

}  // namespace tcudv::test

#endif
