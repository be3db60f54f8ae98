// Walking a command line: which arguments are options, values and words.
#include "common/argument_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tcudv::common {
namespace {

// Each long option has a short twin with the same value flag and scope: --nodes and -n take a
// value, while --log, -l and -v do not. KnownOptionsCarryTheirRow compares spec pointers with rows
// 0 and 1, so their order matters.
constexpr OptionSpec kOptions[] = {
    {"--nodes", true, 1}, {"--log", false, 2}, {"-n", true, 1}, {"-l", false, 2}, {"-v", false, 2}};

// One argument as "kind name[=value]", so a case reads as the line it walks.
std::string Described(const Argument& argument) {
  // Indexed by the kind's integer value, so this order must follow the order of the kinds in
  // Argument's enum.
  const char* kinds[] = {"word", "option", "unknown", "needs-value", "takes-no-value"};
  std::string text = std::string(kinds[static_cast<int>(argument.kind)]) + " " + argument.name;
  // The '=' shows when the value was attached or is nonempty. "--nodes=" therefore reads "option
  // --nodes=", and a plain "--log" reads "option --log".
  if (argument.inlineValue || !argument.value.empty()) text += "=" + argument.value;
  return text;
}

std::vector<std::string> Walked(const std::vector<std::string>& args, bool endMarker,
                                bool stopAfterFirst = false) {
  ArgumentReader reader(args, kOptions, endMarker);
  std::vector<std::string> seen;
  // Next returns an empty optional once the arguments run out, which ends the walk.
  while (const std::optional<Argument> argument = reader.Next()) {
    seen.push_back(Described(*argument));
    // Called after every argument, so no option takes the argument that follows it as its value.
    if (stopAfterFirst) reader.StopTakingValues();
  }
  return seen;
}

TEST(ArgumentReader, SplitsOptionsValuesAndWords) {
  struct Case {
    std::vector<std::string> args;
    bool endMarker;
    std::vector<std::string> expected;
  };
  // With the end marker on, "--" is not reported and makes every later argument a word. With it
  // off, "--" is an unknown option and later options keep their meaning. "--nodes --log" shows
  // that an option taking a value takes the next argument even when that looks like an option.
  const Case cases[] = {
      {{}, true, {}},
      {{"--nodes", "1-3"}, true, {"option --nodes=1-3"}},
      {{"--nodes=1-3"}, true, {"option --nodes=1-3"}},
      {{"--nodes="}, true, {"option --nodes="}},
      {{"--nodes", "--log"}, true, {"option --nodes=--log"}},
      {{"--nodes"}, true, {"needs-value --nodes"}},
      {{"--log"}, true, {"option --log"}},
      {{"--log=1"}, true, {"takes-no-value --log=1"}},
      {{"--bogus"}, true, {"unknown --bogus"}},
      {{"--bogus=2"}, true, {"unknown --bogus=2"}},
      {{"-x"}, true, {"unknown -x"}},
      {{"scan", "-", "a=b"}, true, {"word scan", "word -", "word a=b"}},
      {{"--", "--log", "--"}, true, {"word --log", "word --"}},
      {{"--", "--log"}, false, {"unknown --", "option --log"}},
      {{"x", "--log", "y"}, false, {"word x", "option --log", "word y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Walked(c.args, c.endMarker), c.expected);
  }
}

// Short options as getopt takes them: a value attached, switches bundled, and
// the last of a bundle taking the next argument when it takes a value.
TEST(ArgumentReader, ShortOptionsTakeAttachedValuesAndBundles) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  // "-nl" gives -n the value "l", because a short option that takes a value takes the rest of its
  // bundle. "-lx" splits at the known -l, while "-xl" stays one unknown argument because its first
  // letter is unknown.
  const Case cases[] = {
      {{"-n5"}, {"option -n=5"}},
      {{"-n", "5"}, {"option -n=5"}},
      {{"-n=5"}, {"option -n=5"}},
      {{"-ln", "5"}, {"option -l", "option -n=5"}},
      {{"-ln5", "x"}, {"option -l", "option -n=5", "word x"}},
      {{"-lv"}, {"option -l", "option -v"}},
      {{"-lvn"}, {"option -l", "option -v", "needs-value -n"}},
      {{"-nl"}, {"option -n=l"}},
      {{"-lx"}, {"option -l", "unknown -x"}},
      {{"-xl"}, {"unknown -xl"}},
      {{"-l=1"}, {"takes-no-value -l=1"}},
      {{"--", "-ln"}, {"word -ln"}},
      {{"--nodesx"}, {"unknown --nodesx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Walked(c.args, true), c.expected);
  }
}

TEST(ArgumentReader, AfterStopTakingValuesAnOptionLeavesTheNextArgument) {
  // The unknown --bogus is still reported, and the later "--nodes=4" keeps its attached value,
  // since only taking the next argument is turned off.
  EXPECT_EQ(Walked({"--bogus", "--nodes", "scan", "--nodes=4"}, true, true),
            (std::vector<std::string>{"unknown --bogus", "option --nodes", "word scan",
                                      "option --nodes=4"}));
}

TEST(ArgumentReader, KnownOptionsCarryTheirRow) {
  const std::vector<std::string> args = {"--log", "--nodes", "5"};
  ArgumentReader reader(args, kOptions, true);
  const std::optional<Argument> log = reader.Next();
  const std::optional<Argument> nodes = reader.Next();
  ASSERT_TRUE(log && nodes);
  // spec points at the matching row of the table passed in, so pointer equality holds.
  EXPECT_EQ(log->spec, &kOptions[1]);
  EXPECT_EQ(nodes->spec, &kOptions[0]);
  EXPECT_EQ(nodes->spec->scope, 1u);
  EXPECT_FALSE(reader.Next());
}

TEST(ArgumentReader, ValueFaultsAreWordedOnce) {
  struct Case {
    std::vector<std::string> args;
    std::string fault;
  };
  // Only the two value faults are worded; a known option used correctly and an unknown option both
  // give empty text.
  const Case cases[] = {
      {{"--nodes"}, "--nodes needs a value"},
      {{"--log=yes"}, "--log takes no value"},
      {{"--log"}, ""},
      {{"--bogus"}, ""},
  };
  for (const Case& c : cases) {
    ArgumentReader reader(c.args, kOptions, true);
    const std::optional<Argument> argument = reader.Next();
    ASSERT_TRUE(argument);
    EXPECT_EQ(ValueFault(*argument), c.fault) << c.args[0];
  }
}

}  // namespace
}  // namespace tcudv::common
