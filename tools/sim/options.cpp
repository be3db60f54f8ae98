/*
 * Parses the command line into Options. ArgumentReader yields each argument checked against
 * kOptions, Parser::Take handles flags and file paths, and Parser::Apply parses the line
 * configuration and serial settings; each returns an error text, or an empty one on success. After
 * the last argument, Run fills in the default node list and checks combinations: --device against
 * the pseudo-terminal options, serial settings without --device, and the nodes named by
 * --ignore-writes, --set and --unanswered. The first error ends parsing, and --help ends it at
 * once with no further checks.
 */
#include "sim/options.h"

#include <map>
#include <optional>

#include "common/argument_reader.h"
#include "common/case_fold.h"
#include "common/numbers.h"
#include "sim/node_list.h"
#include "sim/value_text.h"

namespace tcudv::sim {
namespace {

// Limits that keep a scripted run sane.
constexpr unsigned long long kMaxDelayMs = 60'000;
// In thousandths, so 1'000'000 is the 1000 units per second named in the --drift message.
constexpr int64_t kMaxDriftMilli = 1'000'000;

// Splits at the first colon into a node list and comma-separated names. Each name must be a
// mnemonic whose parameter answers reads. The ids are merged into each listed node's set, so
// repeated options add up; for example, 3:SET,PWR adds both to node 3.
std::string ParseUnanswered(const std::string& setting, LineConfig& line) {
  const size_t colon = setting.find(':');
  if (colon == std::string::npos) return "--unanswered needs NODES:NAME[,NAME...], as in 3:SET,PWR";
  std::string error;
  const std::set<int> nodes = ParseNodeList(std::string_view(setting).substr(0, colon), error);
  if (!error.empty()) return "--unanswered: " + error;
  std::set<ValueId> ids;
  std::string_view rest = std::string_view(setting).substr(colon + 1);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    const std::optional<MnemonicInfo> mnemonic = FindMnemonic(name);
    if (!mnemonic || !Info(mnemonic->id).answersRead) {
      return "--unanswered: '" + std::string(name) + "' is no readable parameter";
    }
    ids.insert(mnemonic->id);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Applied only after every name has passed, so a refused setting leaves `line` unchanged.
  for (const int node : nodes) line.unanswered[node].insert(ids.begin(), ids.end());
  return {};
}

// --set NODES:NAME=VALUE[,NAME=VALUE...]: start values, as 1:TMP=250.
std::string ParseStartValues(const std::string& setting, LineConfig& line) {
  // Each item is NAME=VALUE. An item without '=' gets nullopt and is refused as needing a number.
  // Values are gathered in a map, so a name given twice in one setting keeps its last value.
  const size_t colon = setting.find(':');
  if (colon == std::string::npos) return "--set needs NODES:NAME=VALUE[,...], as in 1:TMP=250";
  std::string error;
  const std::set<int> nodes = ParseNodeList(std::string_view(setting).substr(0, colon), error);
  if (!error.empty()) return "--set: " + error;
  std::map<ValueId, int64_t> values;
  std::string_view rest = std::string_view(setting).substr(colon + 1);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t equals = item.find('=');
    const std::string_view name = item.substr(0, equals);
    const std::optional<MnemonicInfo> mnemonic = FindMnemonic(name);
    // kValueIdCount only fills the const. `!mnemonic` is tested first, so Info is never called
    // with it.
    const ValueId id = mnemonic ? mnemonic->id : kValueIdCount;
    if (!mnemonic || id == kIdI || id == kIdS || id == kIdU || id == kIdW ||
        !(Info(id).answersRead || Info(id).takesValue)) {
      return "--set: '" + std::string(name) + "' is no parameter with a value of its own";
    }
    const std::optional<int64_t> milli =
        equals == std::string_view::npos ? std::nullopt : ParseMilli(item.substr(equals + 1));
    if (!milli) return "--set: '" + std::string(item) + "' needs a number, as TMP=250";
    values[id] = *milli;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  for (const int node : nodes) {
    // A later --set for the same node and id overwrites the earlier value.
    for (const auto& [id, milli] : values) line.startValues[node][id] = milli;
  }
  return {};
}

// Every option; "--help" and "-h" stop the reading wherever they stand.
constexpr common::OptionSpec kOptions[] = {
    {"--nodes", true},    {"--silent", true},        {"--unanswered", true},
    {"--decimals", true}, {"--decimals-file", true}, {"--ignore-writes", true},
    {"--drift", true},    {"--delay", true},         {"--fault-delay", true},
    {"--seed", true},     {"--fault-rate", true},    {"--link", true},
    {"--device", true},   {"--baud", true},          {"--data", true},
    {"--parity", true},   {"--stop", true},          {"--log-file", true},
    {"--events", true},   {"--state-file", true},    {"--pty", false},
    {"--log", false},     {"--echo", false},         {"--set", true},
    {"--version", false}};

// Flags kept across the whole run for the checks that Run makes after the last argument.
struct Parser {
  const std::vector<std::string>& args;
  Options& options;
  bool nodesGiven = false;
  bool ptyGiven = false;
  bool lineGiven = false;

  std::string Run();
  std::string Take(const common::Argument& argument);
  std::string Apply(const std::string& name, const std::string& value);
};

// Words and unknown options are refused. One carrying an inline value is told it takes no value;
// otherwise its text is named as unknown. Any other non-option kind gets ValueFault's message.
std::string Parser::Take(const common::Argument& argument) {
  using Kind = common::Argument::Kind;
  if (argument.kind == Kind::kWord || argument.kind == Kind::kUnknown) {
    if (argument.inlineValue) return argument.name + " takes no value";
    return "unknown option '" + argument.text + "'";
  }
  if (argument.kind != Kind::kOption) return common::ValueFault(argument);
  const std::string& name = argument.name;
  const std::string& value = argument.value;
  if (name == "--pty") {
    ptyGiven = true;
  } else if (name == "--version") {
    options.version = true;
  } else if (name == "--log") {
    options.log = true;
  } else if (name == "--echo") {
    options.echo = true;
  } else if (name == "--log-file") {
    if (value.empty()) return "--log-file needs a path";
    // --log-file implies --log.
    options.log = true;
    options.logFile = value;
  } else if (name == "--events") {
    // An empty value leaves the file unset, the same as not giving the option.
    options.eventsFile = value;
  } else if (name == "--state-file") {
    options.stateFile = value;
  } else {
    return Apply(name, value);
  }
  return {};
}

// Node lists given to --nodes, --silent and --ignore-writes replace earlier ones, while
// --unanswered and --set add to what is there.
std::string Parser::Apply(const std::string& name, const std::string& value) {
  LineConfig& line = options.line;
  std::string error;
  if (name == "--nodes") {
    line.nodes = ParseNodeList(value, error);
    nodesGiven = true;
    return error.empty() ? "" : "--nodes: " + error;
  }
  if (name == "--silent") {
    line.silent = ParseNodeList(value, error);
    return error.empty() ? "" : "--silent: " + error;
  }
  if (name == "--ignore-writes") {
    line.ignoringWrites = ParseNodeList(value, error);
    return error.empty() ? "" : "--ignore-writes: " + error;
  }
  if (name == "--unanswered") return ParseUnanswered(value, line);
  if (name == "--set") return ParseStartValues(value, line);
  if (name == "--decimals") return ApplyDecimalsOption(value, line.decimals);
  if (name == "--decimals-file") return ApplyDecimalsFile(value, line.decimals);
  if (name == "--drift") {
    const std::optional<int64_t> milli = ParseMilli(value);
    if (!milli || *milli < 0 || *milli > kMaxDriftMilli) {
      return "--drift: units per second, from 0 to 1000";
    }
    line.driftMilliPerSecond = *milli;
    return {};
  }
  if (name == "--delay" || name == "--fault-delay") {
    const std::optional<uint64_t> ms = common::ParseUnsigned(value, kMaxDelayMs);
    if (!ms) return name + ": milliseconds, from 0 to 60000";
    (name == "--delay" ? line.delayMs : line.lateDelayMs) = static_cast<int>(*ms);
    return {};
  }
  if (name == "--seed") {
    // UINT64_MAX as the bound accepts every 64-bit value.
    const std::optional<uint64_t> seed = common::ParseUnsigned(value, UINT64_MAX);
    if (!seed) return "--seed: an unsigned 64-bit number";
    line.seed = *seed;
    return {};
  }
  if (name == "--fault-rate") return ParseFaultRates(value, line.faultRates);
  if (name == "--link") {
    if (value.empty()) return "--link needs a path";
    options.linkPath = value;
    return {};
  }
  if (name == "--device") {
    if (value.empty()) return "--device needs a path";
    options.device = value;
    return {};
  }
  // Only the serial options --baud, --data, --stop and --parity reach this point. Anything that is
  // not --baud, --data or --stop is parsed as --parity.
  lineGiven = true;
  if (name == "--baud") {
    const std::optional<uint64_t> baud = common::ParseUnsigned(value, 4'000'000);
    // A number up to 4'000'000 is accepted only when SpeedConstant has a termios speed for it.
    if (!baud || !SpeedConstant(static_cast<unsigned>(*baud))) {
      return "--baud: '" + value + "' is no baud rate of this platform";
    }
    options.serial.baud = static_cast<unsigned>(*baud);
    return {};
  }
  if (name == "--data") {
    const std::optional<uint64_t> bits = common::ParseUnsigned(value, 8);
    // ParseUnsigned's bound gives the top of 8; the check gives the bottom of 5.
    if (!bits || *bits < 5) return "--data: 5, 6, 7 or 8";
    options.serial.dataBits = static_cast<int>(*bits);
    return {};
  }
  if (name == "--stop") {
    if (value != "1" && value != "2") return "--stop: 1 or 2";
    options.serial.stopBits = value == "1" ? 1 : 2;
    return {};
  }
  // Case-insensitive, so "EVEN", "Even" and "e" all give 'E'.
  const std::string parity = common::ToLower(value);
  if (parity == "none" || parity == "n") {
    options.serial.parity = 'N';
  } else if (parity == "even" || parity == "e") {
    options.serial.parity = 'E';
  } else if (parity == "odd" || parity == "o") {
    options.serial.parity = 'O';
  } else {
    return "--parity: none, even or odd";
  }
  return {};
}

std::string Parser::Run() {
  common::ArgumentReader reader(args, kOptions, false);
  while (const std::optional<common::Argument> argument = reader.Next()) {
    // --help stops the reading where it stands. Arguments after it are never checked, but an error
    // before it has already ended the run.
    if (argument->name == "--help" || argument->name == "-h") {
      options.help = true;
      return {};
    }
    const std::string error = Take(*argument);
    if (!error.empty()) return error;
  }
  // Node 1 is the default only when --nodes was never given.
  if (!nodesGiven) options.line.nodes = {1};
  if (!options.device.empty() && (ptyGiven || !options.linkPath.empty())) {
    return "--device serves a real port; --pty and --link are for a pseudo-terminal";
  }
  if (options.device.empty() && lineGiven) {
    return "--baud, --data, --parity and --stop need --device";
  }
  // --ignore-writes must name nodes from --nodes. --set and --unanswered, checked below, also
  // accept nodes from --silent.
  for (const int node : options.line.ignoringWrites) {
    if (!options.line.nodes.contains(node)) {
      return "--ignore-writes: node " + std::to_string(node) + " is not one of the nodes";
    }
  }
  for (const auto& [node, values] : options.line.startValues) {
    if (!options.line.nodes.contains(node) && !options.line.silent.contains(node)) {
      return "--set: node " + std::to_string(node) + " is not one of the nodes";
    }
  }
  for (const auto& [node, ids] : options.line.unanswered) {
    if (!options.line.nodes.contains(node) && !options.line.silent.contains(node)) {
      return "--unanswered: node " + std::to_string(node) + " is not one of the nodes";
    }
  }
  return {};
}

}  // namespace

// Returns an empty string on success. After an error, `options` may be partly filled.
std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  Parser parser{args, options};
  return parser.Run();
}

std::string VersionText() {
  return std::string("tcudv-sim ") + TCUDV_VERSION;
}

// The defaults named here (9600, 7, even, 1) are SerialSettings' member initialisers, so a change
// to either one needs the other.
std::string HelpText() {
  return R"(Usage: tcudv-sim [OPTION...]
Emulates a line of Red Lion TCU/PCU controllers for the TCUDVNT driver: answers read frames,
takes change-value, control and reset frames, and injects faults on demand.

Where it serves (a pseudo-terminal unless --device is given):
  --pty                    a new pseudo-terminal; its slave's path is printed on one line
  --link PATH              also a symlink PATH to that slave, removed at exit; refused when
                           PATH exists, unless it is a dangling link to a pseudo-terminal
  --device PATH            a real serial device instead (its path is printed on one line)
  --baud N --data N --parity none|even|odd --stop 1|2
                           its line settings (default 9600, 7, even, 1)

The controllers:
  --nodes LIST             nodes that exist, as 1-3,7 (default 1)
  --decimals NODES:NAME=D[,NAME=D...]
                           decimal places of a parameter (NAME a mnemonic, or RESOLUTION for
                           TMP INP SET AL1 AL2 DEV CDB), D 0 to 3; repeatable, as 5:SET=1
  --decimals-file PATH     the same from a file in the driver's initialisation-file form:
                           "SET 5 = 1", "RESOLUTION 7 = 2" (IFG lines are accepted, unused)
  --set NODES:NAME=VALUE[,NAME=VALUE...]
                           start values (NAME a mnemonic), as 1:TMP=250 for a node above
                           its alarm 1 limit (AL1 200 + node); repeatable
  --drift RATE             units per second the process value moves toward the setpoint
                           (default 0.5; 0 holds it still)

Faults (seeded, so a run can be repeated):
  --seed N                 seed of the random faults (default 1)
  --silent LIST            nodes that exist but never answer
  --unanswered NODES:NAME[,NAME...]
                           parameters those nodes do not answer, as 3:SET,PWR; repeatable
  --ignore-writes LIST     nodes that answer reads but drop every write (V, C and R frames)
  --delay MS               every reply this many milliseconds after its frame (default 0)
  --fault-rate KIND=RATE[,KIND=RATE...]
                           chance per reply, 0 to 1, all together at most 1, of:
                           hash (a "#" second character), garbage (a bad first character),
                           drop (no reply), cut (part of it, then silence), long (more than
                           40 bytes before CR LF), delay (sent after --fault-delay),
                           nul (one byte of the value a NUL, as a break or framing error)
  --fault-delay MS         how late a reply with the delay fault comes (default 500)
  --echo                   every byte received goes straight back first, as from a
                           two-wire RS-485 adapter without echo suppression

Records:
  --log                    every frame received and reply sent, time-stamped, on stderr
  --log-file PATH          the same, appended to PATH
  --events PATH            one tab-separated line per frame, written before its reply:
                           seq, ms, frame, outcome, detail, fault, delay ms, reply bytes
  --state-file PATH        every node's values, rewritten after the frames of each read,
                           before their replies go out

  --help                   this text
  --version                the simulator's version

Exit status: 0 after SIGINT or SIGTERM, 2 for bad usage or a device error.
)";
}

}  // namespace tcudv::sim
