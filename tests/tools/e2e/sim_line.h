// A line of controllers for one test: the simulator with TMP held still, and
// the tool run against its port in a folder of the test's own.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SIM_LINE_H
#define TCUDVNT_TESTS_TOOLS_E2E_SIM_LINE_H

#include <memory>
#include <string>
#include <vector>

#include "run_tool.h"
#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::test {

class SimLine {
 public:
  explicit SimLine(std::vector<std::string> args) : directory_(MakeTempDirectory("line")) {
    args.insert(args.end(), {"--drift", "0"});
    sim_ = std::make_unique<SimProcess>(TCUDV_SIM_PATH, args);
  }

  bool Started() const { return sim_->Started(); }
  const std::string& Directory() const { return directory_; }
  std::string Port() const { return sim_->PortName(); }

  // The tool's arguments for COMMAND on this line's port.
  std::vector<std::string> Args(const std::string& command, std::vector<std::string> args) const {
    args.insert(args.begin(), {command, Port()});
    return args;
  }

  host::test::ToolRun Tool(const std::string& command, std::vector<std::string> args) const {
    return host::test::RunTool(Args(command, std::move(args)), directory_);
  }

 private:
  std::string directory_;
  std::unique_ptr<SimProcess> sim_;
};

}  // namespace tcudv::test

#endif
