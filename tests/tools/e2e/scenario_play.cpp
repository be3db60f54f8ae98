#include "scenario_play.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace tcudv::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool's output as Windows programs write it too, without the carriage returns.
std::string WithoutCarriageReturns(const std::string& path) {
  std::string text = ReadFile(path);
  std::erase(text, '\r');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return text;
}

// Runs `command` in `directory` with stdout and stderr in files, not pipes: a
// wine process may leave helpers behind that would hold a pipe open. The
// exit status, 128 + the signal for a killed process, -1 when it did not start.
int RunToFiles(const std::vector<std::string>& command, const std::string& directory,
               const std::string& outPath, const std::string& errPath) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The simulator's event lines once it has taken what the run sent: a write's
// last frame may still be on its way when the tool ends, so the file is read
// until it stops growing for 100 ms, for at most 2 s.
std::vector<std::string> SettledEvents(const std::string& path) {
  std::vector<std::string> events = Lines(ReadFile(path));
  for (int tries = 0; tries < 20; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> again = Lines(ReadFile(path));
    if (again.size() == events.size()) break;
    events = std::move(again);
  }
  return events;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

bool SameNumber(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  return *endA == '\0' && *endB == '\0' && x - y < 0.0005 && y - x < 0.0005;
}

// NAME of NODE in the state; OSTd is digit d of the status word, whose digits
// run from the highest place down to place 0.
std::string StateValue(const SimState& state, int node, const std::string& name) {
  const auto row = state.find(node);
  if (row == state.end()) return "";
  const bool digit = name.size() == 4 && name.compare(0, 3, "OST") == 0;
  const auto value = row->second.find(digit ? "OST" : name);
  if (value == row->second.end()) return "";
  if (!digit) return value->second;
  const size_t place = static_cast<size_t>(name[3] - '0');
  const std::string& word = value->second;
  return place < word.size() ? std::string(1, word[word.size() - 1 - place]) : "";
}

// What the tool showed for GATE: the rest of its first "GATE = " line.
std::string Shown(const std::vector<std::string>& out, const std::string& gate) {
  const std::string head = gate + " = ";
  for (const std::string& line : out) {
    if (line.compare(0, head.size(), head) == 0) return line.substr(head.size());
  }
  return "";
}

// The lines of stdout that the simulator's state belies: a value shown for a
// gate ("01SET = 101.0", a scan's "node 01 answers: 01TMP = 21.0") that is not
// the gate's, or a node said to answer that the simulator does not have.
std::vector<std::string> WrongLines(const std::vector<std::string>& out, const SimState& state) {
  static const std::regex gateLine(
      R"(^(node \d\d answers: )?(\d\d)([A-Z0-9]{3,4})(?: = (\S+)|: .*)$)");
  std::vector<std::string> wrong;
  for (const std::string& line : out) {
    std::smatch match;
    if (!std::regex_match(line, match, gateLine)) continue;
    const int node = std::stoi(match[2].str());
    const bool saysItAnswers = match[1].matched || match[4].matched;
    const bool wrongValue =
        match[4].matched && !SameNumber(match[4].str(), StateValue(state, node, match[3].str()));
    if ((saysItAnswers && state.count(node) == 0) || wrongValue) wrong.push_back(line);
  }
  return wrong;
}

bool AnyMatch(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex expression(pattern);
  for (const std::string& line : lines) {
    if (std::regex_search(line, expression)) return true;
  }
  return false;
}

size_t Count(const std::vector<std::string>& lines, const std::string& wanted) {
  size_t count = 0;
  for (const std::string& line : lines) count += line == wanted ? 1 : 0;
  return count;
}

struct RunResult {
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> log;
  std::vector<std::string> frames;  // the simulator's event lines of the run
  std::string statePath;
};

void Judge(const Check& check, const RunResult& run, std::vector<Verdict>& verdicts) {
  const std::string& kind = check.kind;
  const std::vector<std::string>& words = check.words;
  // The detail, what was found instead, is told for a failed check only.
  const auto verdict = [&](bool ok, const std::string& detail = "") {
    verdicts.push_back({kind + " " + check.text + (ok ? "" : detail), ok});
  };
  const std::vector<std::string>& lines = kind.compare(0, 3, "out") == 0 ? run.out : run.log;
  if (kind == "exit") {
    verdict(run.status == std::stoi(words[0]), " (was " + std::to_string(run.status) + ")");
  } else if (kind == "out" || kind == "log") {
    verdict(Count(lines, check.text) > 0);
  } else if (kind == "out~" || kind == "log~") {
    verdict(AnyMatch(lines, check.text));
  } else if (kind == "log!~") {
    verdict(!AnyMatch(lines, check.text));
  } else if (kind == "log-last") {
    verdict(!run.log.empty() && run.log.back() == check.text);
  } else if (kind == "log-per-frame") {
    const std::string line = check.text.substr(check.text.find(' ') + 1);
    const size_t count = Count(run.log, line);
    verdict(
        count == std::stoul(words[0]) * run.frames.size(),
        " (" + std::to_string(count) + " for " + std::to_string(run.frames.size()) + " frames)");
  } else if (kind == "frames") {
    verdict(run.frames.size() == std::stoul(words[0]),
            " (was " + std::to_string(run.frames.size()) + ")");
  } else if (kind == "frame-list") {
    std::string list;
    for (const std::string& event : run.frames) {
      const std::vector<std::string> fields = Fields(event);
      std::string frame = fields.size() > 2 ? fields[2] : "";
      std::erase(frame, '"');
      list += (list.empty() ? "" : " ") + frame;
    }
    std::string wanted;
    for (const std::string& word : words) wanted += (wanted.empty() ? "" : " ") + word;
    verdict(list == wanted, " (was " + list + ")");
  } else if (kind == "frame~") {
    verdict(AnyMatch(run.frames, check.text));
  } else if (kind == "gaps") {
    if (run.frames.size() < 2) verdict(false, " (fewer than two frames)");
    for (size_t i = 1; i < run.frames.size(); ++i) {
      const long gap =
          std::stol(Fields(run.frames[i]).at(1)) - std::stol(Fields(run.frames[i - 1]).at(1));
      const bool within = gap >= std::stol(words[0]) && gap <= std::stol(words[1]);
      verdicts.push_back(
          {kind + " " + check.text + ": a wait of " + std::to_string(gap) + " ms", within});
    }
  } else if (kind == "shown") {
    const std::string shown = Shown(run.out, words[0]);
    verdict(SameNumber(shown, words[1]), " (shown '" + shown + "')");
  } else if (kind == "shown-state") {
    const std::string shown = Shown(run.out, words[0]);
    const std::string held = StateValue(ReadSimState(run.statePath), std::stoi(words[1]), words[2]);
    verdict(SameNumber(shown, held), " (shown '" + shown + "', the simulator's '" + held + "')");
  } else if (kind == "wrong-at-most") {
    const std::vector<std::string> wrong = WrongLines(run.out, ReadSimState(run.statePath));
    std::string listed;
    for (const std::string& line : wrong) listed += "\n  " + line;
    verdict(wrong.size() <= std::stoul(words[0]),
            " (" + std::to_string(wrong.size()) + " wrong:" + listed + ")");
  } else if (kind == "state") {
    const std::string held =
        SettledSimValue(run.statePath, std::stoi(words[0]), words[1],
                        [&](const std::string& value) { return SameNumber(value, words[2]); });
    verdict(SameNumber(held, words[2]), " (holds '" + held + "')");
  }
}

}  // namespace

SimState ReadSimState(const std::string& path) {
  SimState state;
  for (const std::string& line : Lines(ReadFile(path))) {
    std::istringstream words(line);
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

std::string SettledSimValue(const std::string& path, int node, const std::string& name,
                            const std::function<bool(const std::string&)>& settled) {
  std::string value;
  for (int tries = 0; tries < 300; ++tries) {
    value = StateValue(ReadSimState(path), node, name);
    if (settled(value)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return value;
}

Played PlayRun(const ScenarioRun& run, const PlayContext& context) {
  const std::string base = context.work + "/" + run.name;
  const std::string eventsPath = context.work + "/" + kEventsFile;
  const size_t before = Lines(ReadFile(eventsPath)).size();
  std::vector<std::string> command = context.tool;
  const std::vector<std::string> args = Substituted(run.args, context.port, context.work);
  command.insert(command.end(), args.begin(), args.end());

  RunResult result;
  result.status = RunToFiles(command, context.work, base + ".out", base + ".log");
  result.out = Lines(WithoutCarriageReturns(base + ".out"));
  result.log = Lines(WithoutCarriageReturns(base + ".log"));
  const std::vector<std::string> events = SettledEvents(eventsPath);
  if (events.size() > before) result.frames.assign(events.begin() + before, events.end());
  std::ofstream frames(base + ".frames");
  for (const std::string& event : result.frames) frames << event << '\n';
  result.statePath = context.work + "/" + kStateFile;

  Played played;
  played.summary = "tool";
  for (const std::string& arg : args) played.summary += " " + arg;
  played.summary += " -> exit " + std::to_string(result.status) + ", " +
                    std::to_string(result.frames.size()) + " frames";
  for (const Check& check : run.checks) {
    if (ForSide(check.side, context.side)) Judge(check, result, played.verdicts);
  }
  return played;
}

}  // namespace tcudv::test
