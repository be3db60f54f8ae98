#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "output/result_words.h"
#include "platform/interrupt.h"

using namespace tcudv::host;

int main(int argc, char** argv) {
  // From the start, so that Ctrl-C while the port is opened ends the run cleanly too.
  CatchInterrupt();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* defaultPort = std::getenv(kPortVariable);
  const ParsedCommandLine parsed = ParseCommandLine(args, defaultPort ? defaultPort : "");
  const Options& options = parsed.options;
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tcudv: %s\n", parsed.error.c_str());
    if (options.command == Command::kNone) {
      std::fprintf(stderr, "try 'tcudv --help'\n");
    } else {
      std::fprintf(stderr, "try 'tcudv %s --help'\n", CommandName(options.command));
    }
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(HelpText(options.command), stdout);
    return kExitOk;
  }
  if (options.version) return RunVersion(options);
  switch (options.command) {
    case Command::kInfo:
      return RunInfo(options);
    case Command::kRead:
      return RunRead(options);
    case Command::kWrite:
      return RunWrite(options);
    case Command::kPoll:
      return RunPoll(options);
    case Command::kScan:
      return RunScan(options);
    case Command::kGates:
      return RunGates(options);
    case Command::kPorts:
      return RunPorts(options);
    case Command::kNone:
      break;
  }
  return kExitRefused;
}
