/*
 * Starts the simulator with posix_spawn, sending its stdout to a pipe and its stderr to a file,
 * and takes the first line of stdout as the slave path it serves; Started, SlavePath and PortName
 * rest on that line. Stop signals the child and reaps it, Wait only reaps it, and both return the
 * exit status or -1. After either one, pid_ is -1, so later calls and the destructor do nothing
 * more to the child.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "support/temp_directory.h"

extern char** environ;

namespace tcudv::test {
namespace {

// Generous: the bound only keeps a broken simulator from hanging the test.
constexpr int kStartPatienceMs = 20000;

// Reads one byte at a time so that nothing after the first newline is taken from the pipe. It
// returns empty when no whole line comes within kStartPatienceMs or the pipe reaches end of file
// first.
std::string ReadFirstLine(int fd) {
  std::string text;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartPatienceMs);
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    text += c;
  }
  return text.find('\n') == std::string::npos ? std::string() : text.substr(0, text.find('\n'));
}

}  // namespace

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& arguments) {
  std::string ignored;
  Start(program, arguments, ignored);
}

bool SimProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                       std::string& error, const std::string& logPath) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, so `all` must outlive the posix_spawn call.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  stderrPath_ = logPath.empty() ? MakeTempDirectory("sim") + "/stderr" : logPath;
  int out[2];
  if (pipe(out) != 0) {
    error = "no pipe for " + program;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child does not keep a copy of the read end.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A failed spawn leaves pid_ at -1, which Stop, Wait and the destructor treat as having no
  // child.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Once the parent drops its write end, the child's exit gives ReadFirstLine an end of file
  // instead of the full wait.
  close(out[1]);
  stdout_ = out[0];
  if (pid_ <= 0) {
    error = "cannot start " + program;
    return false;
  }
  slavePath_ = ReadFirstLine(stdout_);
  if (slavePath_.empty()) error = program + " did not name the port it serves; see " + stderrPath_;
  // A child that started but printed no line keeps pid_ set, so Wait can still collect its status.
  return Started();
}

SimProcess::~SimProcess() {
  // SIGTERM, not SIGKILL: the simulator then removes the link it placed.
  if (pid_ > 0) Stop();
  // Kept open until the end: a closed pipe would kill the simulator at its next line.
  if (stdout_ >= 0) close(stdout_);
}

std::string SimProcess::PortName() const {
  const std::string dev = "/dev/";
  // "/dev/pts/4" becomes "pts/4"; a path outside /dev/ is returned whole.
  return slavePath_.rfind(dev, 0) == 0 ? slavePath_.substr(dev.size()) : slavePath_;
}

std::string SimProcess::Stderr() const {
  std::ifstream file(stderrPath_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int SimProcess::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  return Wait();
}

int SimProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by a signal rather than by exiting reports -1, and so does a failed waitpid.
  return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tcudv::test
