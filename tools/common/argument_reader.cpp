/*
 * Walks command-line arguments one at a time, matching each against a table of option specs. Next
 * reads an argument, splits its name and inline value at the first '=', and sorts it into a kind.
 * A short option with text attached goes through ShortOption. That text becomes the option's
 * value, or it is left in bundleRest_ so the next call of Next reads it as a fresh "-x..."
 * argument. ValueFault words the two usage faults that Next can mark.
 */
#include "common/argument_reader.h"

namespace tcudv::common {

std::string ValueFault(const Argument& argument) {
  switch (argument.kind) {
    case Argument::Kind::kNeedsValue:
      return argument.name + " needs a value";
    case Argument::Kind::kTakesNoValue:
      return argument.name + " takes no value";
    default:
      return {};
  }
}

ArgumentReader::ArgumentReader(const std::vector<std::string>& args,
                               std::span<const OptionSpec> options, bool endMarker)
    : args_(args), options_(options), endMarker_(endMarker) {}

const OptionSpec* ArgumentReader::Named(std::string_view name) const {
  for (const OptionSpec& option : options_) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

Argument ArgumentReader::ShortOption(const std::string& text, const OptionSpec& spec) {
  Argument argument;
  argument.kind = Argument::Kind::kOption;
  argument.spec = &spec;
  // The name is always the dash and one letter, whatever follows it.
  argument.name = text.substr(0, 2);
  argument.text = argument.name;
  // A switch holds no value, so what follows it is read as more bundled options: "-qt100" leaves
  // "-t100" in bundleRest_ for the next call.
  if (!spec.takesValue) {
    // Appended, not "-" + text: GCC 12 at -O3 warns wrongly of an overlap there (bug 105329).
    bundleRest_.assign(1, '-');
    bundleRest_.append(text, 2);
    return argument;
  }
  argument.value = text.substr(2);
  argument.inlineValue = true;
  return argument;
}

std::optional<Argument> ArgumentReader::Next() {
  Argument argument;
  // A rest that is only the dash, with nothing after the switch, is no argument, so the next one
  // is read from args_.
  if (bundleRest_.size() > 1) {
    argument.text = std::move(bundleRest_);
  } else {
    // "--" is swallowed only when endMarker is set and only once; any later "--" comes back as a
    // word.
    if (index_ < args_.size() && endMarker_ && !optionsEnded_ && args_[index_] == "--") {
      optionsEnded_ = true;
      ++index_;
    }
    if (index_ >= args_.size()) return std::nullopt;
    argument.text = args_[index_++];
  }
  bundleRest_.clear();
  const size_t equals = argument.text.find('=');
  argument.inlineValue = equals != std::string::npos;
  argument.name = argument.text.substr(0, equals);
  if (argument.inlineValue) argument.value = argument.text.substr(equals + 1);
  // After "--", for a lone "-", or for text without a leading dash, the argument stays kWord,
  // though its name and value are still split at '='.
  if (optionsEnded_ || argument.text.size() < 2 || argument.text[0] != '-') return argument;

  argument.kind = Argument::Kind::kUnknown;
  argument.spec = Named(argument.name);
  if (argument.spec == nullptr) {
    // "-t100", "-qt": a short option with what follows it in the same argument.
    const OptionSpec* lead = argument.text[1] == '-' ? nullptr : Named(argument.text.substr(0, 2));
    if (lead != nullptr) return ShortOption(argument.text, *lead);
    return argument;
  }
  argument.kind = Argument::Kind::kOption;
  if (!argument.spec->takesValue) {
    if (argument.inlineValue) argument.kind = Argument::Kind::kTakesNoValue;
  } else if (!argument.inlineValue && takeValues_) {
    if (index_ < args_.size()) {
      argument.value = args_[index_++];
    } else {
      argument.kind = Argument::Kind::kNeedsValue;
    }
  }
  return argument;
}

}  // namespace tcudv::common
