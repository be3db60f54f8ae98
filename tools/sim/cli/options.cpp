/*
 * Reads tcudv-sim's arguments into Options through a Parser that takes them from the shared
 * argument reader and passes each option down a chain: --pty, switches, paths, node lists, then
 * ApplyLine, ApplyTiming and ApplySerial, each handing on the names it does not own. The first
 * error ends the reading and is returned, and --help ends it with no error. After the last
 * argument the node list defaults to node 1 unless --nodes was given, and CheckTogether tests the
 * options against each other. NODES:ITEM settings change the line only once every item has been
 * read.
 */
#include "sim/cli/options.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "common/argument_reader.h"
#include "common/case_fold.h"
#include "common/numbers.h"
#include "sim/cli/node_list.h"
#include "sim/protocol/value_text.h"

namespace tcudv::sim {
namespace {

// Limits that keep a scripted run sane.
constexpr unsigned long long kMaxDelayMs = 60'000;
// Drift is held in thousandths of a unit, so this cap is 1000 units per second, the top that the
// --drift error names.
constexpr int64_t kMaxDriftMilli = 1'000'000;

// A setting NODES:ITEM[,ITEM...] of option: the nodes, and each item handed to
// take, which returns what is wrong with it. usage is the fault without a colon.
std::string ParseNodeItems(const std::string& setting, const std::string& option, const char* usage,
                           std::set<int>& nodes,
                           const std::function<std::string(std::string_view)>& take) {
  const size_t colon = setting.find(':');
  // A setting without a colon gets the option name followed by usage, the whole form the option
  // expects.
  if (colon == std::string::npos) return option + usage;
  std::string error;
  // Only the text before the first colon is a node list; on a bad list nodes comes back empty
  // along with the error.
  nodes = ParseNodeList(std::string_view(setting).substr(0, colon), error);
  if (!error.empty()) return option + ": " + error;
  std::string_view rest = std::string_view(setting).substr(colon + 1);
  // Each comma-separated item goes to take in turn, an empty one too (from 3: or 3:SET,). Trace
  // 3:SET,PWR: take gets SET, then PWR, where no comma is found, so the loop returns.
  while (true) {
    const size_t comma = rest.find(',');
    error = take(rest.substr(0, comma));
    if (!error.empty()) return error;
    if (comma == std::string_view::npos) return {};
    rest = rest.substr(comma + 1);
  }
}

// --unanswered NODES:NAME[,NAME...]: parameters those nodes do not answer, as 3:SET,PWR.
std::string ParseUnanswered(const std::string& setting, LineConfig& line) {
  std::set<int> nodes;
  std::set<ValueId> ids;
  const std::string error = ParseNodeItems(
      setting, "--unanswered", " needs NODES:NAME[,NAME...], as in 3:SET,PWR", nodes,
      [&](std::string_view name) -> std::string {
        const std::optional<MnemonicInfo> mnemonic = FindMnemonic(name);
        // Only a known mnemonic whose info says it answers reads is accepted; any other name fails
        // the whole setting before a node is touched.
        if (!mnemonic || !Info(mnemonic->id).answersRead) {
          return "--unanswered: '" + std::string(name) + "' is no readable parameter";
        }
        ids.insert(mnemonic->id);
        return {};
      });
  if (!error.empty()) return error;
  // insert adds to what an earlier --unanswered gave the same node, so repeating the option
  // accumulates names.
  for (const int node : nodes) line.unanswered[node].insert(ids.begin(), ids.end());
  return {};
}

// --set NODES:NAME=VALUE[,NAME=VALUE...]: start values, as 1:TMP=250.
std::string ParseStartValues(const std::string& setting, LineConfig& line) {
  std::set<int> nodes;
  std::map<ValueId, int64_t> values;
  const std::string error = ParseNodeItems(
      setting, "--set", " needs NODES:NAME=VALUE[,...], as in 1:TMP=250", nodes,
      [&](std::string_view item) -> std::string {
        const size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const std::optional<MnemonicInfo> mnemonic = FindMnemonic(name);
        // kValueIdCount only fills id when no mnemonic matched; the check below stops at !mnemonic
        // first, so Info is not asked about it.
        const ValueId id = mnemonic ? mnemonic->id : kValueIdCount;
        // kIdI, kIdS, kIdU and kIdW are refused by id, and so is any parameter that neither
        // answers a read nor takes a value.
        if (!mnemonic || id == kIdI || id == kIdS || id == kIdU || id == kIdW ||
            !(Info(id).answersRead || Info(id).takesValue)) {
          return "--set: '" + std::string(name) + "' is no parameter with a value of its own";
        }
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        const std::optional<int64_t> milli = ParseMilli(value);
        // A value ParseMilli refuses but SpellsDecimal accepts is reported as out of range;
        // anything else gets the needs-a-number error.
        if (!milli && SpellsDecimal(value)) {
          return "--set: '" + std::string(item) + "': a value is -999999.999 to 999999.999";
        }
        if (!milli) return "--set: '" + std::string(item) + "' needs a number, as TMP=250";
        // values is keyed by id, so a name given twice in one setting, as 1:TMP=250,TMP=300, keeps
        // the last one.
        values[id] = *milli;
        return {};
      });
  if (!error.empty()) return error;
  for (const int node : nodes) {
    // Each listed node gets every value, replacing one an earlier --set gave the same node and
    // parameter.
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

// The options that only turn a setting on.
constexpr common::SwitchOption<Options> kSwitches[] = {
    {"--version", &Options::version}, {"--log", &Options::log}, {"--echo", &Options::echo}};

// The options that name a file; an empty path is refused where one must be given.
struct PathOption {
  const char* name;
  // Member of Options that receives the value; a repeated option overwrites it.
  std::string Options::*path;
  // When false an empty value is stored as given, which main treats as the option left out, since
  // it opens those files only for a non-empty path.
  bool required;
};

constexpr PathOption kPaths[] = {
    {"--log-file", &Options::logFile, true},      {"--link", &Options::linkPath, true},
    {"--device", &Options::device, true},         {"--events", &Options::eventsFile, false},
    {"--state-file", &Options::stateFile, false},
};

// The options that take a list of nodes.
constexpr std::pair<const char*, std::set<int> LineConfig::*> kNodeLists[] = {
    {"--nodes", &LineConfig::nodes},
    {"--silent", &LineConfig::silent},
    {"--ignore-writes", &LineConfig::ignoringWrites},
};

// Reading state for one ParseOptions call: the arguments, the Options being filled, and flags that
// Run and CheckTogether need after the last argument.
struct Parser {
  const std::vector<std::string>& args;
  Options& options;
  // Set by --nodes alone, so Run adds the default node 1 only when it was never given; --silent
  // and --ignore-writes leave it false.
  bool nodesGiven = false;
  // --pty sets nothing in Options, only this flag, which CheckTogether uses to refuse it beside
  // --device.
  bool ptyGiven = false;
  // Set by any of --baud, --data, --parity and --stop; CheckTogether refuses them without
  // --device.
  bool lineGiven = false;

  std::string Run();
  std::string Take(const common::Argument& argument);
  bool ApplyPath(const std::string& name, const std::string& value, std::string& error);
  bool ApplyNodeList(const std::string& name, const std::string& value, std::string& error);
  std::string ApplyLine(const std::string& name, const std::string& value);
  std::string ApplyTiming(const std::string& name, const std::string& value);
  std::string ApplySerial(const std::string& name, const std::string& value);
  std::string CheckTogether() const;
};

std::string Parser::Take(const common::Argument& argument) {
  using Kind = common::Argument::Kind;
  // A bare word or a name the reader could not place: when it came with an inline value, the fault
  // reported is that the option takes no value.
  if (argument.kind == Kind::kWord || argument.kind == Kind::kUnknown) {
    if (argument.inlineValue) return argument.name + " takes no value";
    return "unknown option '" + argument.text + "'";
  }
  if (argument.kind != Kind::kOption) return common::ValueFault(argument);
  const std::string& name = argument.name;
  const std::string& value = argument.value;
  std::string error;
  if (name == "--pty") {
    ptyGiven = true;
    return {};
  }
  if (common::TurnOn(kSwitches, name, options)) return {};
  // ApplyPath and ApplyNodeList return true when the name is theirs, and then their error, empty
  // on success, is the answer; names of neither go on to ApplyLine.
  if (ApplyPath(name, value, error) || ApplyNodeList(name, value, error)) return error;
  return ApplyLine(name, value);
}

// False when name is no path option.
bool Parser::ApplyPath(const std::string& name, const std::string& value, std::string& error) {
  for (const PathOption& option : kPaths) {
    if (name != option.name) continue;
    // Only --log-file, --link and --device refuse an empty value; --events and --state-file take
    // it.
    if (option.required && value.empty()) {
      error = name + " needs a path";
      return true;
    }
    options.*option.path = value;
    // --log-file implies --log, since main opens the log file only when log is set.
    if (name == "--log-file") options.log = true;
    return true;
  }
  return false;
}

// False when name is no node list option.
bool Parser::ApplyNodeList(const std::string& name, const std::string& value, std::string& error) {
  for (const auto& [listName, list] : kNodeLists) {
    if (name != listName) continue;
    // A repeated list option replaces the whole list; on a bad list ParseNodeList returns an empty
    // set, so the list is cleared as the error returns.
    options.line.*list = ParseNodeList(value, error);
    if (!error.empty()) error = name + ": " + error;
    nodesGiven = nodesGiven || name == "--nodes";
    return true;
  }
  return false;
}

// What the controllers hold and how they fail.
std::string Parser::ApplyLine(const std::string& name, const std::string& value) {
  LineConfig& line = options.line;
  if (name == "--unanswered") return ParseUnanswered(value, line);
  if (name == "--set") return ParseStartValues(value, line);
  if (name == "--decimals") return ApplyDecimalsOption(value, line.decimals);
  if (name == "--decimals-file") {
    std::string error = ApplyDecimalsFile(value, line.decimals);
    // fileFault marks the error as coming from the named file, so main exits with kExitFailure, 2,
    // instead of 64, and prints no --help hint.
    options.fileFault = !error.empty();
    return error;
  }
  if (name == "--fault-rate") return ParseFaultRates(value, line.faultRates);
  return ApplyTiming(name, value);
}

std::string Parser::ApplyTiming(const std::string& name, const std::string& value) {
  LineConfig& line = options.line;
  if (name == "--drift") {
    const std::optional<int64_t> milli = ParseMilli(value);
    // Trace --drift 0.5: ParseMilli gives 500 thousandths, inside 0 to kMaxDriftMilli; a negative
    // rate or one above 1000 is refused.
    if (!milli || *milli < 0 || *milli > kMaxDriftMilli) {
      return "--drift: units per second, from 0 to 1000";
    }
    line.driftMilliPerSecond = *milli;
    return {};
  }
  if (name == "--delay" || name == "--fault-delay") {
    // One parse serves --delay and --fault-delay, the name picking delayMs or lateDelayMs; the
    // bound keeps the value at most 60000, so the cast to int below does not overflow.
    const std::optional<uint64_t> ms = common::ParseUnsigned(value, kMaxDelayMs);
    if (!ms) return name + ": milliseconds, from 0 to 60000";
    (name == "--delay" ? line.delayMs : line.lateDelayMs) = static_cast<int>(*ms);
    return {};
  }
  if (name == "--seed") {
    const std::optional<uint64_t> seed = common::ParseUnsigned(value, UINT64_MAX);
    if (!seed) return "--seed: an unsigned 64-bit number";
    line.seed = *seed;
    return {};
  }
  return ApplySerial(name, value);
}

// --baud, --data, --stop and --parity: a real device's line.
std::string Parser::ApplySerial(const std::string& name, const std::string& value) {
  // Set before the name is checked, since only --baud, --data, --stop and --parity are left by the
  // time a name gets here.
  lineGiven = true;
  if (name == "--baud") {
    const std::optional<uint64_t> baud = common::ParseUnsigned(value, 4'000'000);
    if (!baud || !SpeedConstant(static_cast<unsigned>(*baud))) {
      return "--baud: '" + value + "' is no baud rate of this platform";
    }
    options.serial.baud = static_cast<unsigned>(*baud);
    return {};
  }
  if (name == "--data") {
    const std::optional<uint64_t> bits = common::ParseUnsigned(value, 8);
    // The bound 8 with the check against 5 leaves 5 to 8 data bits.
    if (!bits || *bits < 5) return "--data: 5, 6, 7 or 8";
    options.serial.dataBits = static_cast<int>(*bits);
    return {};
  }
  if (name == "--stop") {
    if (value != "1" && value != "2") return "--stop: 1 or 2";
    options.serial.stopBits = value == "1" ? 1 : 2;
    return {};
  }
  // Only --parity reaches this point; its value is lowered, so EVEN, Even and e all give E.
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
    // --help or -h ends the reading at once: later arguments are not read, the default node is not
    // added and CheckTogether does not run.
    if (argument->name == "--help" || argument->name == "-h") {
      options.help = true;
      return {};
    }
    const std::string error = Take(*argument);
    if (!error.empty()) return error;
  }
  // The default comes before CheckTogether, so its checks see node 1: --ignore-writes 2 without
  // --nodes is refused.
  if (!nodesGiven) options.line.nodes = {1};
  return CheckTogether();
}

// What the options say together.
std::string Parser::CheckTogether() const {
  // --device excludes both --pty and --link, which only apply to a pseudo-terminal.
  if (!options.device.empty() && (ptyGiven || !options.linkPath.empty())) {
    return "--device serves a real port; --pty and --link are for a pseudo-terminal";
  }
  if (options.device.empty() && lineGiven) {
    return "--baud, --data, --parity and --stop need --device";
  }
  // Nodes that ignore writes must be in --nodes; being in --silent does not count here, unlike for
  // --set and --unanswered below.
  for (const int node : options.line.ignoringWrites) {
    if (!options.line.nodes.contains(node)) {
      return "--ignore-writes: node " + std::to_string(node) + " is not one of the nodes";
    }
  }
  for (const auto& [node, values] : options.line.startValues) {
    // A node given a start value may be silent without being in --nodes, as --silent 4 --set
    // 4:TMP=250.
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

std::string ParseOptions(const std::vector<std::string>& args, Options& options) {
  Parser parser{args, options};
  return parser.Run();
}

std::string VersionText() {
  return std::string("tcudv-sim ") + TCUDV_VERSION;
}

// Printed unchanged on stdout for --help; the exit statuses it ends with are 0, kExitUsage (64)
// and kExitFailure (2).
std::string HelpText() {
  return R"(tcudv-sim: a simulator of a line of Red Lion TCU/PCU controllers, for the
TCUDVNT driver.

Usage: tcudv-sim [OPTION...]
Answers read frames, takes change-value, control and reset frames, and
injects faults on demand.

Where it serves (a pseudo-terminal unless --device is given):
  --pty                a new pseudo-terminal; its slave's path is printed on
                       one line
  --link PATH          also a symlink PATH to that slave, removed at exit;
                       refused when PATH exists, unless it is a dangling link
                       to a pseudo-terminal
  --device PATH        a real serial device instead (its path is printed on
                       one line)
  --baud N --data N --parity none|even|odd --stop 1|2
                       its line settings (default 9600, 7, even, 1)

The controllers:
  --nodes LIST         nodes that exist, as 1-3,7 (default 1)
  --decimals NODES:NAME=D[,NAME=D...]
                       decimal places of a parameter (NAME a mnemonic, or
                       RESOLUTION for TMP INP SET AL1 AL2 DEV CDB), D 0 to 3;
                       repeatable, as 5:SET=1
  --decimals-file PATH the same from a file in the driver's initialisation
                       file form: "SET 5 = 1", "RESOLUTION 7 = 2" (IFG lines
                       are accepted, unused)
  --set NODES:NAME=VALUE[,NAME=VALUE...]
                       start values (NAME a mnemonic, VALUE -999999.999 to
                       999999.999), as 1:TMP=250 for a node above its alarm 1
                       limit (AL1 200 + node); repeatable
  --drift RATE         units per second the process value moves toward the
                       setpoint (default 0.5; 0 holds it still)

Faults (seeded, so a run can be repeated):
  --seed N             seed of the random faults (default 1)
  --silent LIST        nodes that exist but never answer
  --unanswered NODES:NAME[,NAME...]
                       parameters those nodes do not answer, as 3:SET,PWR;
                       repeatable
  --ignore-writes LIST nodes that answer reads but drop every write (V, C and
                       R frames)
  --delay MS           every reply this many milliseconds after its frame
                       (default 0)
  --fault-rate KIND=RATE[,KIND=RATE...]
                       chance per reply, 0 to 1, all together at most 1, of:
                       hash (a "#" second character), garbage (a bad first
                       character), drop (no reply), cut (part of it, then
                       silence), long (more than 40 bytes before CR LF),
                       delay (sent after --fault-delay), nul (one byte of
                       the value a NUL, as a break or framing error), stray
                       (the reply, and an unasked line at a random time up
                       to --fault-delay after the frame)
  --fault-delay MS     how late a reply with the delay fault comes, and the
                       latest a stray line comes (default 500)
  --echo               every byte received goes straight back first, as from
                       a two-wire RS-485 adapter without echo suppression

Records:
  --log                every frame received and reply sent, time-stamped, on
                       stderr
  --log-file PATH      the same, appended to PATH
  --events PATH        one tab-separated line per frame, written before its
                       reply: seq, ms, frame, outcome, detail, fault, delay
                       ms, reply bytes
  --state-file PATH    every node's values, rewritten after the frames of
                       each read, before their replies go out

  --help               this text
  --version            the simulator's version

Exit status: 0 after SIGINT, SIGTERM or SIGHUP, 64 for bad usage, 2 for a
device or file that fails.
)";
}

}  // namespace tcudv::sim
