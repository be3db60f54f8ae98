// The simulator's files in a scenario's work folder: the nodes' values from
// its state file, read as they stand or once they have settled.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SIM_STATE_H
#define TCUDVNT_TESTS_TOOLS_E2E_SIM_STATE_H

#include <functional>
#include <map>
#include <string>

namespace tcudv::test {

// The simulator's files in the work folder (its --state-file and --events).
inline constexpr char kStateFile[] = "state.txt";
inline constexpr char kEventsFile[] = "events.tsv";

// Every node's values, from the simulator's state file: node -> mnemonic -> text.
using SimState = std::map<int, std::map<std::string, std::string>>;
SimState ReadSimState(const std::string& path);

// NAME of NODE in the state; OSTd is digit d of the status word, whose digits
// run from the highest place down to place 0. Empty for one it does not have.
std::string StateValue(const SimState& state, int node, const std::string& name);

// NAME of NODE in the state file at `path` once `settled` holds for it: the
// tool may end before the simulator has taken its last frame, and the file is
// rewritten only then, so it is read again for at most 3 s. The last value
// read, whether settled or not; empty for one the file does not have.
std::string SettledSimValue(const std::string& path, int node, const std::string& name,
                            const std::function<bool(const std::string&)>& settled);

}  // namespace tcudv::test

#endif
