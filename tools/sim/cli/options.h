// The command line of tcudv-sim.
#ifndef TCUDV_SIM_OPTIONS_H
#define TCUDV_SIM_OPTIONS_H

#include <string>
#include <vector>

#include "sim/controllers/simulator.h"
#include "sim/line/serial_settings.h"

namespace tcudv::sim {

struct Options {
  LineConfig line;
  std::string linkPath;  // pseudo-terminal: a symlink to its slave
  std::string device;    // a real serial device instead of a pseudo-terminal
  SerialSettings serial;
  bool echo = false;  // the adapter hands back every byte it receives
  bool log = false;
  std::string logFile;  // empty: stderr
  std::string eventsFile;
  std::string stateFile;
  bool help = false;
  bool version = false;
  bool fileFault = false;  // the error is a file the options name, not the command line
};

// Exit statuses: bad usage as EX_USAGE of sysexits, as tcudv has it; a
// device or file that fails, 2.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitFailure = 2;

// Reads the arguments after the program name. Returns an error text, empty on success.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

std::string HelpText();

// "tcudv-sim 1.0.0".
std::string VersionText();

}  // namespace tcudv::sim

#endif
