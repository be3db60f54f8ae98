// Runs the built tcudv binary and collects what it printed and its exit code.
#ifndef TCUDV_TESTS_RUN_TOOL_H
#define TCUDV_TESTS_RUN_TOOL_H

#include <string>
#include <vector>

namespace tcudv::host::test {

struct ToolRun {
  int exitCode = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// directory: the working directory of the run; empty for the test's own.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& directory = "");

// The tool running in the background, for signals while it works.
class ToolProcess {
 public:
  explicit ToolProcess(const std::vector<std::string>& args, const std::string& directory = "");
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Collects output until stdout (or stderr) holds part at or after the offset
  // `from`, at most patienceMs; true when it does.
  bool WaitFor(const std::string& part, bool onStderr, int patienceMs, size_t from = 0);
  // How much the tool has printed on stdout so far.
  size_t OutputSize() const { return run_.out.size(); }
  void Signal(int signal);
  // Waits for the exit and returns all it printed.
  ToolRun Finish();
  // Milliseconds since the start.
  long long ElapsedMs() const;

 private:
  void Collect(int waitMs);

  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  ToolRun run_;
  long long startMs_ = 0;
};

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The arguments as one line, for naming a case.
inline std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace tcudv::host::test

#endif
