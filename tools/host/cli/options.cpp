#include "cli/options.h"

#include <utility>

#include "cli/line_params.h"
#include "common/argument_reader.h"
#include "common/case_fold.h"
#include "common/node_list.h"
#include "common/numbers.h"

namespace tcudv::host {
namespace {

// Which commands take an option, as bits of a mask.
constexpr unsigned Bit(Command command) {
  return 1u << static_cast<unsigned>(command);
}
constexpr unsigned kAll = Bit(Command::kInfo) | Bit(Command::kRead) | Bit(Command::kWrite) |
                          Bit(Command::kPoll) | Bit(Command::kScan) | Bit(Command::kTiming);
constexpr unsigned kOnPort = kAll & ~Bit(Command::kInfo);
// timing prints its figures as text only.
constexpr unsigned kRecords = kOnPort & ~Bit(Command::kTiming);

// Each option with the commands that take it as its scope.
constexpr common::OptionSpec kOptions[] = {
    {"--log", false, kAll},
    {"--log-file", true, kAll},
    {"--trace", false, kOnPort},
    {"--trace-file", true, kOnPort},
    {"--driver", true, kAll},
    {"--timeout", true, kOnPort},
    {"--baud", true, kOnPort},
    {"--data", true, kOnPort},
    {"--parity", true, kOnPort},
    {"--stop", true, kOnPort},
    {"--instance", true, kOnPort},
    {"--gap", true, kOnPort},
    {"--format", true, kRecords},
    {"--timestamp", false, kRecords},
    {"--verify", false, Bit(Command::kWrite)},
    {"--interval", true, Bit(Command::kPoll)},
    {"--count", true, Bit(Command::kPoll)},
    {"--nodes", true, Bit(Command::kScan) | Bit(Command::kTiming)},
    {"--value-only", false, Bit(Command::kRead)},
    // The short names the serial tools' users know (mbpoll, modpoll).
    {"-b", true, kOnPort},
    {"-d", true, kOnPort},
    {"-s", true, kOnPort},
    {"-P", true, kOnPort},
    {"-t", true, kOnPort},
    {"-q", false, Bit(Command::kRead)},
};

// Each short option and the long one it stands for.
constexpr std::pair<const char*, const char*> kShortNames[] = {
    {"-b", "--baud"},   {"-d", "--data"},    {"-s", "--stop"},
    {"-P", "--parity"}, {"-t", "--timeout"}, {"-q", "--value-only"},
};

// "--baud" for "-b", the name itself for a long one.
std::string LongName(const std::string& name) {
  for (const auto& [shortName, longName] : kShortNames) {
    if (name == shortName) return longName;
  }
  return name;
}

constexpr std::pair<const char*, OutputFormat> kFormatNames[] = {
    {"text", OutputFormat::kText}, {"csv", OutputFormat::kCsv}, {"json", OutputFormat::kJson}};

constexpr std::pair<const char*, Command> kCommandNames[] = {
    {"info", Command::kInfo},   {"read", Command::kRead},     {"write", Command::kWrite},
    {"poll", Command::kPoll},   {"scan", Command::kScan},     {"gates", Command::kGates},
    {"ports", Command::kPorts}, {"timing", Command::kTiming},
};

struct GivenOption {
  const common::OptionSpec* spec;
  std::string value;
};

std::string CommandsOf(unsigned mask) {
  std::string names;
  for (const auto& [name, command] : kCommandNames) {
    if ((mask & Bit(command)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::optional<uint32_t> Unsigned(const std::string& text, int64_t min, int64_t max) {
  std::optional<int64_t> value = common::ParseInteger(text, min, max);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

std::optional<std::vector<unsigned>> Nodes(const std::string& text, std::string& problem) {
  const common::NodeList list = common::ParseNodeList(text);
  if (list.fault == common::NodeList::Fault::kNone) return list.nodes;
  if (list.fault == common::NodeList::Fault::kMalformed) {
    problem = "nodes are 1 to 99, as 1-20 or 1-3,7";
    return std::nullopt;
  }
  const std::string_view item = list.item;
  const size_t dash = item.find('-');
  problem = "the range " + std::string(item) + " runs backwards; did you mean " +
            std::string(item.substr(dash + 1)) + "-" + std::string(item.substr(0, dash)) + "?";
  return std::nullopt;
}

// The options that only turn a setting on.
constexpr common::SwitchOption<Options> kSwitches[] = {
    {"--log", &Options::log},
    {"--trace", &Options::trace},
    {"--timestamp", &Options::timestamp},
    {"--verify", &Options::verify},
    {"--value-only", &Options::valueOnly},
};

// An option that takes a whole number in a range; expected says so when it is not.
struct NumberOption {
  const char* name;
  int64_t min;
  int64_t max;
  const char* expected;
  void (*store)(Options& options, uint32_t value);
};

constexpr NumberOption kNumbers[] = {
    {"--timeout", kMinTimeoutMs, kMaxTimeoutMs, "the reply time-out is 10 to 600000 milliseconds",
     [](Options& options, uint32_t ms) { options.timeoutMs = ms; }},
    {"--baud", 1, 65535, "the driver carries the baud rate in 16 bits: 1 to 65535",
     [](Options& options, uint32_t baud) { options.baudRate = static_cast<uint16_t>(baud); }},
    {"--data", 5, 8, "data bits are 5 to 8",
     [](Options& options, uint32_t bits) { options.dataBits = static_cast<uint16_t>(bits); }},
    {"--instance", 0, UINT32_MAX, "the instance number is 0 to 4294967295",
     [](Options& options, uint32_t instance) { options.instance = instance; }},
    // The driver keeps the gap in 16 bits.
    {"--gap", 0, 65535, "the inter-frame gap is 0 to 65535 milliseconds",
     [](Options& options, uint32_t ms) { options.gapMs = static_cast<uint16_t>(ms); }},
    {"--interval", 0, 3600000, "the interval is 0 to 3600000 milliseconds",
     [](Options& options, uint32_t ms) { options.intervalMs = ms; }},
    {"--count", 0, UINT32_MAX, "the count is a whole number, 0 for no end",
     [](Options& options, uint32_t count) { options.count = count; }},
};

// The options whose value is a word or a list: what is wrong with text, or
// an empty text.
std::string ApplyWord(const std::string& name, const std::string& text, Options& options) {
  if (name == "--driver") {
    if (text.empty()) return "give the path of the driver library";
    options.driverPath = text;
  } else if (name == "--log-file") {
    if (text.empty()) return "give the path of the file";
    options.logFile = text;
  } else if (name == "--trace-file") {
    if (text.empty()) return "give the path of the file";
    options.traceFile = text;
    options.trace = true;
  } else if (name == "--parity") {
    auto parity = ParseParity(text);
    if (!parity) return "parity is none, odd, even, mark or space";
    options.parity = *parity;
  } else if (name == "--stop") {
    auto stop = ParseStopBits(text);
    if (!stop) return "stop bits are 1, 1.5 or 2";
    options.stopBits = *stop;
  } else if (name == "--format") {
    bool known = false;
    for (const auto& [formatName, format] : kFormatNames) {
      if (common::ToLower(text) != formatName) continue;
      options.format = format;
      known = true;
    }
    if (!known) return "the format is text, csv or json";
  } else if (name == "--nodes") {
    std::string problem;
    auto nodes = Nodes(text, problem);
    if (!nodes) return problem;
    options.nodes = std::move(*nodes);
  }
  return {};
}

// nullopt when name is no number option; else what is wrong with text, or an empty text.
std::optional<std::string> ApplyNumber(const std::string& name, const std::string& text,
                                       Options& options) {
  for (const NumberOption& number : kNumbers) {
    if (name != number.name) continue;
    const std::optional<uint32_t> value = Unsigned(text, number.min, number.max);
    if (!value) return number.expected;
    number.store(options, *value);
    return std::string();
  }
  return std::nullopt;
}

// Stores one option's value; returns what is wrong with it, or an empty text.
std::string ApplyOption(const GivenOption& given, Options& options) {
  const std::string name = LongName(given.spec->name);
  const std::string& text = given.value;
  if (common::TurnOn(kSwitches, name, options)) return {};
  std::optional<std::string> expected = ApplyNumber(name, text, options);
  if (!expected) expected = ApplyWord(name, text, options);
  if (expected->empty()) return {};
  return std::string(given.spec->name) + " '" + text + "': " + *expected;
}

bool BeginsWithDigit(std::string_view word) {
  return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

// The port a command's words begin with, or the default port when they begin
// with a gate. Returns what is wrong, or an empty text.
std::string TakePort(std::vector<std::string>& words, const std::string& defaultPort,
                     Options& options) {
  const std::string command = CommandName(options.command);
  // No port begins with a digit: a word that does is a gate, even a mistyped one ("1SET").
  if (!words.empty() && !LooksLikeGate(words[0]) && !BeginsWithDigit(words[0])) {
    options.port = words[0];
    words.erase(words.begin());
    return {};
  }
  if (!defaultPort.empty()) {
    options.port = defaultPort;
    options.portFromVariable = true;
    return {};
  }
  if (words.empty()) return command + " takes a port and at least one gate";
  return "the first argument of " + command + " is the port, and '" + words[0] +
         "' is a gate: tcudv " + command + " PORT " + words[0] + " (or set " + kPortVariable +
         " to the port)";
}

// write's GATE=VALUE words. Returns what is wrong, or an empty text.
std::string TakeAssignments(const std::vector<std::string>& words, Options& options) {
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
      return "write takes GATE=VALUE, as 01SET=150, not '" + word + "'";
    }
    options.assignments.push_back({word.substr(0, equals), word.substr(equals + 1)});
  }
  return {};
}

// Port and gates (or gate assignments) by command.
std::string ApplyPositionals(std::vector<std::string> words, const std::string& defaultPort,
                             Options& options) {
  const std::string command = CommandName(options.command);
  switch (options.command) {
    case Command::kInfo:
    case Command::kGates:
    case Command::kPorts:
      if (!words.empty()) return command + " takes no port or gates";
      return {};
    case Command::kScan:
    case Command::kTiming:
      if (words.empty() && !defaultPort.empty()) {
        words.push_back(defaultPort);
        options.portFromVariable = true;
      }
      if (words.empty()) return command + " takes one port (or set " + kPortVariable + ")";
      if (words.size() != 1) return command + " takes one port";
      options.port = words[0];
      return {};
    case Command::kRead:
    case Command::kPoll: {
      const std::string problem = TakePort(words, defaultPort, options);
      if (!problem.empty()) return problem;
      if (words.empty()) return command + " takes a port and at least one gate";
      options.gates = words;
      return {};
    }
    case Command::kWrite: {
      const std::string problem = TakePort(words, defaultPort, options);
      if (!problem.empty()) return problem;
      if (words.empty()) return "write takes a port and at least one GATE=VALUE";
      return TakeAssignments(words, options);
    }
    case Command::kNone:
      break;
  }
  return "no command given";
}

// The command line sorted: options given, the words, and the first fault of the options.
struct CommandLineParts {
  std::vector<GivenOption> given;
  std::vector<std::string> words;
  // The first fault of the options is told once the command is known, so that
  // the hint can point to that command's own help.
  std::string optionError;
};

CommandLineParts SortArguments(const std::vector<std::string>& args, Options& options) {
  CommandLineParts parts;
  common::ArgumentReader reader(args, kOptions, true);
  while (const std::optional<common::Argument> arg = reader.Next()) {
    if (arg->kind == common::Argument::Kind::kWord) {
      parts.words.push_back(arg->text);
      continue;
    }
    if (arg->text == "-h" || arg->text == "--help") {
      options.help = true;
      continue;
    }
    if (arg->text == "--version") {
      options.version = true;
      continue;
    }
    if (!parts.optionError.empty()) continue;
    if (arg->kind == common::Argument::Kind::kUnknown) {
      parts.optionError =
          "unknown option '" + (arg->text.rfind("--", 0) == 0 ? arg->name : arg->text) + "'";
    } else if (arg->kind == common::Argument::Kind::kOption) {
      parts.given.push_back({arg->spec, arg->value});
    } else {
      parts.optionError = common::ValueFault(*arg);
    }
    if (!parts.optionError.empty()) reader.StopTakingValues();
  }
  return parts;
}

// The command the words begin with, taken off them; "tcudv help read" is
// "tcudv read --help". Returns what is wrong, or an empty text.
std::string TakeCommand(std::vector<std::string>& words, Options& options) {
  if (!words.empty() && words[0] == "help") {
    options.help = true;
    words.erase(words.begin());
  }
  if (words.empty()) return {};
  const std::optional<Command> command = CommandNamed(words[0]);
  if (!command) return "unknown command '" + words[0] + "'";
  options.command = *command;
  words.erase(words.begin());
  return {};
}

// Each option given, if the command takes it. Returns what is wrong, or an empty text.
std::string ApplyOptions(const std::vector<GivenOption>& given, Options& options) {
  for (const GivenOption& option : given) {
    if ((option.spec->scope & Bit(options.command)) == 0) {
      return std::string(option.spec->name) + " is an option of " + CommandsOf(option.spec->scope) +
             ", not of " + CommandName(options.command);
    }
    const std::string error = ApplyOption(option, options);
    if (!error.empty()) return error;
  }
  return {};
}

// The output options that do not go together.
std::string CheckOutputOptions(const Options& options) {
  if (options.timestamp && options.format != OutputFormat::kText) {
    return "--timestamp is for text; csv and json carry the time in every record";
  }
  if (options.valueOnly && (options.timestamp || options.format != OutputFormat::kText)) {
    return "-q gives the values alone; it takes no --format or --timestamp";
  }
  return {};
}

}  // namespace

bool LooksLikeGate(std::string_view word) {
  if (word.find('=') != std::string_view::npos) return true;
  auto digit = [&](size_t i) { return word[i] >= '0' && word[i] <= '9'; };
  auto letter = [&](size_t i) {
    return (word[i] >= 'A' && word[i] <= 'Z') || (word[i] >= 'a' && word[i] <= 'z');
  };
  if (word.size() != 5 && word.size() != 6) return false;
  if (!digit(0) || !digit(1) || !letter(2) || !letter(3) || !letter(4)) return false;
  return word.size() == 5 || digit(5);
}

std::optional<Command> CommandNamed(std::string_view word) {
  for (const auto& [name, command] : kCommandNames) {
    if (word == name) return command;
  }
  return std::nullopt;
}

const char* FormatName(OutputFormat format) {
  for (const auto& [name, each] : kFormatNames) {
    if (each == format) return name;
  }
  return "text";
}

const char* CommandName(Command command) {
  for (const auto& [name, each] : kCommandNames) {
    if (each == command) return name;
  }
  return "tcudv";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::string& defaultPort) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  const CommandLineParts parts = SortArguments(args, options);
  std::vector<std::string> words = parts.words;
  parsed.error = TakeCommand(words, options);
  if (!parsed.error.empty() || options.help || options.version) return parsed;
  if (!parts.optionError.empty()) {
    parsed.error = parts.optionError;
    return parsed;
  }
  if (options.command == Command::kNone) {
    parsed.error = "no command given";
    return parsed;
  }
  parsed.error = ApplyOptions(parts.given, options);
  if (parsed.error.empty()) parsed.error = ApplyPositionals(words, defaultPort, options);
  if (parsed.error.empty()) parsed.error = CheckOutputOptions(options);
  return parsed;
}

}  // namespace tcudv::host
