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

std::optional<Argument> ArgumentReader::Next() {
  if (index_ < args_.size() && endMarker_ && !optionsEnded_ && args_[index_] == "--") {
    optionsEnded_ = true;
    ++index_;
  }
  if (index_ >= args_.size()) return std::nullopt;
  Argument argument;
  argument.text = args_[index_++];
  const size_t equals = argument.text.find('=');
  argument.inlineValue = equals != std::string::npos;
  argument.name = argument.text.substr(0, equals);
  if (argument.inlineValue) argument.value = argument.text.substr(equals + 1);
  if (optionsEnded_ || argument.text.size() < 2 || argument.text[0] != '-') return argument;

  argument.kind = Argument::Kind::kUnknown;
  for (const OptionSpec& option : options_) {
    if (argument.name == option.name) argument.spec = &option;
  }
  if (argument.spec == nullptr) return argument;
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
