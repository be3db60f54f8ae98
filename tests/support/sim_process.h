// The built simulator tcudv-sim as a child process: started with the
// arguments a test gives, its first line (the path it serves) read from its
// stdout, its stderr kept in a file.
#ifndef TCUDVNT_TESTS_SUPPORT_SIM_PROCESS_H
#define TCUDVNT_TESTS_SUPPORT_SIM_PROCESS_H

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tcudv::test {

class SimProcess {
 public:
  SimProcess() = default;
  // Starts at once; Started() tells whether it serves.
  SimProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts `program` with `arguments`, its stderr to `logPath` (a file in a
  // fresh temporary directory when empty), and waits for the path it prints.
  // False with `error` set when it does not come up; it may have exited then
  // (a usage error), which Wait() reports.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             std::string& error, const std::string& logPath = "");
  bool Started() const { return !slavePath_.empty(); }
  // The path it printed, as /dev/pts/4.
  const std::string& SlavePath() const { return slavePath_; }
  // The same as a port name the driver takes (at most 11 characters): pts/4.
  std::string PortName() const;
  // What it wrote on stderr so far (its log with --log).
  std::string Stderr() const;
  // Sends `signal` and waits for the exit: its exit status, -1 if it did not exit normally.
  int Stop(int signal = SIGTERM);
  // Waits for an exit of its own; the same status.
  int Wait();

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string slavePath_;
  std::string stderrPath_;
};

}  // namespace tcudv::test

#endif
