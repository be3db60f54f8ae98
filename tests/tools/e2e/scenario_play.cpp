#include "scenario_play.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim_state.h"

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

}  // namespace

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
    if (ForSide(check.side, context.side)) check.verb->judge(check, result, played.verdicts);
  }
  return played;
}

}  // namespace tcudv::test
