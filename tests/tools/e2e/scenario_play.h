// One run of the scenario table played against a tool and a simulator that
// runs already: the tool started with its output in files of the work folder,
// the frames the simulator got meanwhile and its state read back, and every
// check of the run judged. The native suite and the wine run both play through here.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_PLAY_H
#define TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_PLAY_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scenario_table.h"

namespace tcudv::test {

// Every node's values, from the simulator's state file: node -> mnemonic -> text.
using SimState = std::map<int, std::map<std::string, std::string>>;
SimState ReadSimState(const std::string& path);

// NAME of NODE in the state file at `path` once `settled` holds for it: the
// tool may end before the simulator has taken its last frame, and the file is
// rewritten only then, so it is read again for at most 3 s. The last value
// read, whether settled or not; empty for one the file does not have.
std::string SettledSimValue(const std::string& path, int node, const std::string& name,
                            const std::function<bool(const std::string&)>& settled);

// The simulator's files in the work folder (its --state-file and --events).
inline constexpr char kStateFile[] = "state.txt";
inline constexpr char kEventsFile[] = "events.tsv";

struct PlayContext {
  std::string side;               // "wine" or "native"
  std::vector<std::string> tool;  // the command that runs the tool, as {"wine", "tcudv.exe"}
  std::string port;               // what {port} stands for
  std::string work;               // the runs' current folder, with the simulator's files
};

struct Verdict {
  std::string what;
  bool ok = false;
};

struct Played {
  std::string summary;  // the command, its exit status and the frames it caused
  std::vector<Verdict> verdicts;
};

// Leaves NAME.out, NAME.log (without carriage returns) and NAME.frames in the work folder.
Played PlayRun(const ScenarioRun& run, const PlayContext& context);

}  // namespace tcudv::test

#endif
