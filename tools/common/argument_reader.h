// One way for both tools to walk a command line: options from a table, as
// "--name value" or "--name=value", short ones also as "-t100" and bundled
// ("-qt 100" is "-q -t 100"), and the words between them.
#ifndef TCUDV_COMMON_ARGUMENT_READER_H
#define TCUDV_COMMON_ARGUMENT_READER_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tcudv::common {

struct OptionSpec {
  const char* name;  // as typed, with its dashes: "--nodes"
  bool takesValue;
  unsigned scope = 0;  // the tool's own grouping, such as which commands take it
};

struct Argument {
  enum class Kind {
    kWord,          // no option: no leading '-', a lone "-", or anything after "--"
    kOption,        // a known option, with its value when it takes one
    kUnknown,       // begins with '-' but names no option of the table
    kNeedsValue,    // a known option that takes a value, last on the line
    kTakesNoValue,  // a known option without a value, given one after '='
  };
  Kind kind = Kind::kWord;
  std::string text;          // as typed; a short option out of a bundle as "-t"
  std::string name;          // text up to its first '='; a short option's two characters
  std::string value;         // the option's value: after '=' or the next argument
  bool inlineValue = false;  // the text held an '='
  const OptionSpec* spec = nullptr;
};

// The usage fault of an argument of kind kNeedsValue or kTakesNoValue, as both tools word it.
std::string ValueFault(const Argument& argument);

// An option that takes no value and only turns a setting of the tool's on.
template <typename Settings>
struct SwitchOption {
  const char* name;  // as in the option table: "--log"
  bool Settings::*setting;
};

// Turns on the setting of the switch named; false when name is no switch.
// Settings is taken from settings alone, so that a table of switches may be passed as it is.
template <typename Settings>
bool TurnOn(std::span<const SwitchOption<std::type_identity_t<Settings>>> switches,
            std::string_view name, Settings& settings) {
  for (const SwitchOption<Settings>& each : switches) {
    if (name != each.name) continue;
    settings.*each.setting = true;
    return true;
  }
  return false;
}

class ArgumentReader {
 public:
  // endMarker: "--" ends the options, and is itself no argument.
  ArgumentReader(const std::vector<std::string>& args, std::span<const OptionSpec> options,
                 bool endMarker);

  // The next argument; nullopt after the last.
  std::optional<Argument> Next();

  // From now on an option takes no next argument as its value, so that, after a
  // fault, the rest is only looked through for help and the words.
  void StopTakingValues() { takeValues_ = false; }

 private:
  const OptionSpec* Named(std::string_view name) const;
  // A short option that leads text ("-t" of "-t100"), taking the rest of text as
  // its value or as the next options of a bundle.
  Argument ShortOption(const std::string& text, const OptionSpec& spec);

  const std::vector<std::string>& args_;
  std::span<const OptionSpec> options_;
  bool endMarker_;
  size_t index_ = 0;
  bool optionsEnded_ = false;
  bool takeValues_ = true;
  std::string bundleRest_;  // what a bundle holds after the switch just taken: "-t100" of "-qt100"
};

}  // namespace tcudv::common

#endif
