// The tool's command line: a command, its port and gates, and the options.
#ifndef TCUDV_HOST_OPTIONS_H
#define TCUDV_HOST_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/node_list.h"

namespace tcudv::host {

enum class Command { kNone, kInfo, kRead, kWrite, kPoll, kScan, kGates, kPorts, kTiming };

enum class OutputFormat { kText, kCsv, kJson };

struct GateAssignment {
  std::string gate;
  std::string value;
  bool operator==(const GateAssignment&) const = default;
};

inline constexpr uint32_t kDefaultIntervalMs = 1000;
// The reply time-out --timeout takes: the driver's 1 to 6000 units of 10 ms.
inline constexpr uint32_t kMinTimeoutMs = 10;
inline constexpr uint32_t kMaxTimeoutMs = 600000;

struct Options {
  Command command = Command::kNone;
  bool help = false;       // show the help of command (or the overview) and do nothing else
  bool version = false;    // show the tool's and the driver's versions and do nothing else
  bool log = false;        // the driver's log lines to stderr
  std::string logFile;     // and to this file, with the time, when not empty
  bool trace = false;      // the wire trace: every frame sent and every byte received
  std::string traceFile;   // the trace to this file instead of stderr, when not empty
  std::string driverPath;  // empty: the library next to the tool
  std::optional<uint32_t> timeoutMs;
  std::optional<uint16_t> baudRate;
  std::optional<uint16_t> dataBits;
  std::optional<uint16_t> parity;
  std::optional<uint16_t> stopBits;
  uint32_t instance = 0;
  std::optional<uint16_t> gapMs;  // the inter-frame gap, through a private initialisation file
  OutputFormat format = OutputFormat::kText;
  bool timestamp = false;  // text lines begin with the time
  bool valueOnly = false;  // read: the values alone, one per line, for scripts
  std::string port;
  bool portFromVariable = false;                     // the port is the one TCUDV_PORT names
  std::vector<std::string> gates;                    // read, poll
  std::vector<GateAssignment> assignments;           // write
  bool verify = false;                               // write: read each gate back
  uint32_t intervalMs = kDefaultIntervalMs;          // poll
  uint32_t count = 0;                                // poll; 0: until interrupted
  std::vector<unsigned> nodes = common::AllNodes();  // scan, timing
  bool operator==(const Options&) const = default;
};

struct ParsedCommandLine {
  Options options;
  std::string error;  // empty when the command line is sound
};

// The environment variable that names the port when a command is given none.
inline constexpr const char* kPortVariable = "TCUDV_PORT";

// args are the words after the program's name; defaultPort the port a command
// given none uses (TCUDV_PORT), empty when there is none.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::string& defaultPort = "");

// Whether a word is a gate's shape (a node's two digits, three letters, and
// perhaps a digit) or a GATE=VALUE, not a port.
bool LooksLikeGate(std::string_view word);

std::optional<Command> CommandNamed(std::string_view word);
const char* CommandName(Command command);
const char* FormatName(OutputFormat format);

}  // namespace tcudv::host

#endif
