/*
 * Reads the simulator's state file into node, mnemonic and text, and picks values out of it.
 * ReadSimState turns each line's key=value words into map entries. StateValue looks a name up and
 * cuts OSTd down to one character of the OST word. SettledSimValue rereads the file through both
 * until the caller's test accepts the value.
 */
#include "sim_state.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tcudv::test {

SimState ReadSimState(const std::string& path) {
  SimState state;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    // Values before a node= word on a line go to node 0, and a repeated key keeps its last value.
    int node = 0;
    for (std::string word; words >> word;) {
      const size_t equals = word.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = word.substr(0, equals);
      const std::string value = word.substr(equals + 1);
      if (key == "node") {
        node = std::stoi(value);
      } else {
        state[node][key] = value;
      }
    }
  }
  return state;
}

std::string StateValue(const SimState& state, int node, const std::string& name) {
  const auto row = state.find(node);
  if (row == state.end()) return "";
  const bool digit = name.size() == 4 && name.compare(0, 3, "OST") == 0;
  const auto value = row->second.find(digit ? "OST" : name);
  if (value == row->second.end()) return "";
  if (!digit) return value->second;
  const size_t place = static_cast<size_t>(name[3] - '0');
  const std::string& word = value->second;
  // Places count from the right, so OST2 of "1010" is word[1], "0"; a place at or past the length
  // gives empty.
  return place < word.size() ? std::string(1, word[word.size() - 1 - place]) : "";
}

std::string SettledSimValue(const std::string& path, int node, const std::string& name,
                            const std::function<bool(const std::string&)>& settled) {
  std::string value;
  // 300 tries with a 10 ms sleep between them make up the 3 s limit.
  for (int tries = 0; tries < 300; ++tries) {
    value = StateValue(ReadSimState(path), node, name);
    if (settled(value)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return value;
}

}  // namespace tcudv::test
