// tcudv-sim: a line of TCU/PCU controllers on a pseudo-terminal or a serial device.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/event_log.h"
#include "sim/link_path.h"
#include "sim/options.h"
#include "sim/port.h"
#include "sim/server.h"
#include "sim/simulator.h"
#include "sim/state_file.h"
#include "sim/traffic_log.h"

namespace {

// Setup failures exit with 2, the same status as bad usage.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tcudv-sim: %s\n", message.c_str());
  return 2;
}

// Joins the node numbers with commas in the map's ascending key order. For example, nodes 1, 3 and
// 7 give "1,3,7".
std::string NodeSummary(const std::map<int, tcudv::sim::NodeState>& nodes) {
  std::string text;
  for (const auto& [number, node] : nodes)
    text += (text.empty() ? "" : ",") + std::to_string(number);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tcudv::sim;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  const std::string error = ParseOptions(args, options);
  if (!error.empty()) {
    std::fprintf(stderr, "tcudv-sim: %s\nTry 'tcudv-sim --help'.\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  // Comes before the log, events file, port and link are set up. A stop signal during setup then
  // stays pending until Serve waits, and the link removal after Serve is still reached.
  HoldStopSignals();

  TrafficLog log;
  if (options.log && !log.Open(options.logFile)) {
    return Fail("cannot write the log file " + options.logFile);
  }
  EventLog events;
  if (!options.eventsFile.empty() && !events.Open(options.eventsFile)) {
    return Fail("cannot write the events file " + options.eventsFile);
  }
  Port port;
  std::string portError;
  const bool opened = options.device.empty()
                          ? port.OpenPseudoTerminal(portError)
                          : port.OpenDevice(options.device, options.serial, portError);
  if (!opened) return Fail(portError);
  // The link is placed only after the port is open, since it points at port.path().
  if (!options.linkPath.empty() && !PlaceLink(options.linkPath, port.path(), portError)) {
    return Fail(portError);
  }
  Simulator simulator(options.line);
  // The state file holds the start values before the port's path is printed.
  if (!options.stateFile.empty() &&
      !WriteStateFile(options.stateFile, StateText(simulator.nodes()))) {
    // Undoes the link already placed, because this return skips the removal after Serve.
    if (!options.linkPath.empty()) RemoveLink(options.linkPath, port.path());
    return Fail("cannot write the state file " + options.stateFile);
  }

  // The path goes to stdout on one line and is flushed at once, because stdout is block-buffered
  // when it is not a terminal.
  std::printf("%s\n", port.path().c_str());
  std::fflush(stdout);
  log.Write("serving nodes " + NodeSummary(simulator.nodes()) + " on " + port.path() + ", seed " +
            std::to_string(options.line.seed));

  ServeContext context{port, simulator, events, log, options.stateFile, options.echo};
  const int result = Serve(context);
  // The link is removed whatever Serve returned.
  if (!options.linkPath.empty()) RemoveLink(options.linkPath, port.path());
  return result;
}
