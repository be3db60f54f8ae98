/*
 * Runs the tcudv binary named by TCUDV_BINARY in a child process, with its stdout and stderr on
 * two pipes, and gathers both into a ToolRun. RunTool does it in one go: it spawns the child,
 * reads both pipes until each reaches end of file, and then waits for the exit code. ToolProcess
 * keeps the child and the pipe ends as members. A test can then read output piece by piece with
 * WaitFor, send signals and call Finish. Its destructor kills and reaps a child that was never
 * finished. Both paths read through poll, so the child never stalls on one full pipe while the
 * other is being read.
 */
#include "run_tool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace tcudv::host::test {
namespace {

// Appends what one polled pipe holds to sink; at its end closes it and sets fd to -1.
void TakeReady(const pollfd& polled, int& fd, std::string& sink) {
  // poll skips a negative fd. At end of file revents is set, and read then returns 0.
  if (polled.fd < 0 || polled.revents == 0) return;
  char buffer[4096];
  const ssize_t got = read(polled.fd, buffer, sizeof buffer);
  if (got > 0) {
    sink.append(buffer, static_cast<size_t>(got));
  } else {
    // Closing through the fd reference sets the caller's own variable or member to -1, so later
    // polls skip that pipe.
    close(fd);
    fd = -1;
  }
}

// poll waits with no time limit. The loop runs until both pipes reach end of file, and a poll
// error gives up on reading.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) return;
    TakeReady(fds[0], outFd, out);
    TakeReady(fds[1], errFd, err);
  }
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& directory, int& outFd,
            int& errFd) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    // Once dup2 has taken the write ends, every pipe descriptor is closed in the child, so its
    // output reaches the parent only through stdout and stderr.
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    // Exit 126 marks a directory that cannot be entered, and 127 a failed execv. _exit keeps the
    // forked copy of the test from running exit handlers or flushing buffers it inherited.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string binary = TCUDV_BINARY;
    argv.push_back(binary.data());
    // execv needs non-const char*, so the arguments are copied into strings that live until the
    // call.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // The parent must close its write ends, or its reads would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  outFd = outPipe[0];
  errFd = errPipe[0];
  return child;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& args, const std::string& directory)
    : startMs_(NowMs()) {
  pid_ = Spawn(args, directory, out_, err_);
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    // This runs only when Finish was not called. SIGKILL ends the child, and waitpid reaps it.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void ToolProcess::Collect(int waitMs) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  // A timeout or a poll error collects nothing. A waitMs of -1 blocks until data or end of file
  // arrives.
  if (poll(fds, 2, waitMs) <= 0) return;
  TakeReady(fds[0], out_, run_.out);
  TakeReady(fds[1], err_, run_.err);
}

bool ToolProcess::WaitFor(const std::string& part, bool onStderr, int patienceMs, size_t from) {
  const long long until = NowMs() + patienceMs;
  const std::string& text = onStderr ? run_.err : run_.out;
  const auto found = [&] { return text.find(part, from) != std::string::npos; };
  while (!found() && NowMs() < until && (out_ >= 0 || err_ >= 0)) Collect(50);
  return found();
}

void ToolProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ToolRun ToolProcess::Finish() {
  while (out_ >= 0 || err_ >= 0) Collect(-1);
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
    run_.exitCode = WEXITSTATUS(status);
  }
  // Setting pid_ to -1 keeps the destructor from signalling the child that has just been reaped.
  pid_ = -1;
  return run_;
}

long long ToolProcess::ElapsedMs() const {
  return NowMs() - startMs_;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& directory) {
  ToolRun run;
  int out = -1;
  int err = -1;
  const pid_t child = Spawn(args, directory, out, err);
  // A failed spawn returns exitCode -1 with empty output.
  if (out < 0) return run;
  ReadBoth(out, err, run.out, run.err);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

}  // namespace tcudv::host::test
