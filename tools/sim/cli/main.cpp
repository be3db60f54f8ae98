// tcudv-sim: a line of TCU/PCU controllers on a pseudo-terminal or a serial device.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sim/cli/options.h"
#include "sim/controllers/simulator.h"
#include "sim/line/link_path.h"
#include "sim/line/port.h"
#include "sim/line/server.h"
#include "sim/records/event_log.h"
#include "sim/records/state_file.h"
#include "sim/records/traffic_log.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "tcudv-sim: %s\n", message.c_str());
  return tcudv::sim::kExitFailure;
}

std::string NodeSummary(const std::map<int, tcudv::sim::NodeState>& nodes) {
  std::string text;
  for (const auto& [number, node] : nodes)
    text += (text.empty() ? "" : ",") + std::to_string(number);
  return text;
}

// The usage fault, the help or the version, when the options ask for one of
// them instead of a run; none otherwise.
std::optional<int> AnswerWithoutServing(const std::string& error,
                                        const tcudv::sim::Options& options) {
  if (!error.empty() && options.fileFault) return Fail(error);
  if (!error.empty()) {
    std::fprintf(stderr, "tcudv-sim: %s\nTry 'tcudv-sim --help'.\n", error.c_str());
    return tcudv::sim::kExitUsage;
  }
  if (options.help) {
    std::fputs(tcudv::sim::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", tcudv::sim::VersionText().c_str());
    return 0;
  }
  return std::nullopt;
}

// The traffic log and the events file the options ask for; what failed, or an empty text.
std::string OpenRecords(const tcudv::sim::Options& options, tcudv::sim::TrafficLog& log,
                        tcudv::sim::EventLog& events) {
  if (options.log && !log.Open(options.logFile)) {
    return "cannot write the log file " + options.logFile;
  }
  if (!options.eventsFile.empty() && !events.Open(options.eventsFile)) {
    return "cannot write the events file " + options.eventsFile;
  }
  return {};
}

// The pseudo-terminal (with its link) or the device; false, with error, when it fails.
bool OpenPort(const tcudv::sim::Options& options, tcudv::sim::Port& port, std::string& error) {
  const bool opened = options.device.empty()
                          ? port.OpenPseudoTerminal(error)
                          : port.OpenDevice(options.device, options.serial, error);
  if (!opened) return false;
  return options.linkPath.empty() || tcudv::sim::PlaceLink(options.linkPath, port.path(), error);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tcudv::sim;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  const std::string error = ParseOptions(args, options);
  if (const std::optional<int> answered = AnswerWithoutServing(error, options)) return *answered;
  HoldStopSignals();

  TrafficLog log;
  EventLog events;
  std::string problem = OpenRecords(options, log, events);
  if (!problem.empty()) return Fail(problem);
  Port port;
  if (!OpenPort(options, port, problem)) return Fail(problem);
  Simulator simulator(options.line);
  if (!options.stateFile.empty() &&
      !WriteStateFile(options.stateFile, StateText(simulator.nodes()))) {
    if (!options.linkPath.empty()) RemoveLink(options.linkPath, port.path());
    return Fail("cannot write the state file " + options.stateFile);
  }

  std::printf("%s\n", port.path().c_str());
  std::fflush(stdout);
  log.Write("serving nodes " + NodeSummary(simulator.nodes()) + " on " + port.path() + ", seed " +
            std::to_string(options.line.seed));

  ServeContext context{port, simulator, events, log, options.stateFile, options.echo};
  const int result = Serve(context);
  if (!options.linkPath.empty()) RemoveLink(options.linkPath, port.path());
  return result;
}
