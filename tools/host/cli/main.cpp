/*
 * Entry point of the host tool. It installs interrupt handling, then parses the arguments, using
 * the port variable's value as the default port. It then acts in this order: a usage fault (exit
 * 64), --help, --version, and finally the named command's runner, whose result becomes the exit
 * code.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli/help_text.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "output/result_words.h"
#include "platform/interrupt.h"

using namespace tcudv::host;

namespace {

// Each command and what runs it.
constexpr std::pair<Command, int (*)(const Options&)> kRunners[] = {
    {Command::kInfo, RunInfo},   {Command::kRead, RunRead},     {Command::kWrite, RunWrite},
    {Command::kPoll, RunPoll},   {Command::kScan, RunScan},     {Command::kGates, RunGates},
    {Command::kPorts, RunPorts}, {Command::kTiming, RunTiming},
};

// The fault, and where to read more.
int UsageFault(const ParsedCommandLine& parsed) {
  // Points to the command's own help once the command is known, else to the overview.
  std::fprintf(stderr, "tcudv: %s\n", parsed.error.c_str());
  if (parsed.options.command == Command::kNone) {
    std::fprintf(stderr, "try 'tcudv --help'\n");
  } else {
    std::fprintf(stderr, "try 'tcudv %s --help'\n", CommandName(parsed.options.command));
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // From the start, so that Ctrl-C while the port is opened ends the run cleanly too.
  CatchInterrupt();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* defaultPort = std::getenv(kPortVariable);
  // An unset variable becomes an empty default, which parsing treats as no default port.
  const ParsedCommandLine parsed = ParseCommandLine(args, defaultPort ? defaultPort : "");
  const Options& options = parsed.options;
  if (!parsed.error.empty()) return UsageFault(parsed);
  // Checked before --version, so a command line that has both prints the help.
  if (options.help) {
    std::fputs(HelpText(options.command), stdout);
    return kExitOk;
  }
  if (options.version) return RunVersion(options);
  for (const auto& [command, run] : kRunners) {
    if (command == options.command) return run(options);
  }
  // Reached only by a command with no runner in kRunners.
  return kExitRefused;
}
