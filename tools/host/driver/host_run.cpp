#include "driver/host_run.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver_log.h"
#include "driver/init_file.h"
#include "driver/startup_record.h"
#include "driver/timeout_advice.h"
#include "driver/wire_trace.h"
#include "output/result_words.h"
#include "platform/private_directory.h"
#include "ports/port_path.h"

namespace tcudv::host {
namespace {

// The lines the tool adds to the instance's initialisation file: the gap of
// --gap, and the wire trace that --trace shows and timing measures with.
std::vector<std::string> ToolLines(const Options& options) {
  std::vector<std::string> lines;
  if (options.gapMs) lines.push_back("IFG = " + std::to_string(*options.gapMs));
  if (options.trace || options.command == Command::kTiming) lines.push_back("TRACE = 1");
  return lines;
}

// The driver reads the instance's initialisation file from the current
// directory at ColdStart and at every open: with lines of the tool's, the
// session makes those calls in a private directory holding the user's file and
// them. False, with the fault told, when that cannot be.
bool PlaceInitFile(DriverSession& session, const Options& options,
                   std::unique_ptr<PrivateDirectory>& directory) {
  const std::vector<std::string> lines = ToolLines(options);
  if (lines.empty()) return true;
  const char* option = options.gapMs ? "--gap" : options.trace ? "--trace" : "timing";
  std::string initFile;
  if (std::optional<FoundInitFile> found = FindInitFile(options.instance))
    initFile = found->content;
  std::string error;
  directory = PrivateDirectory::Make(error);
  if (!directory || !directory->PlaceFile(InitFileNames(options.instance).front(),
                                          WithLines(initFile, lines), error)) {
    std::fprintf(stderr, "tcudv: %s: %s\n", option, error.c_str());
    return false;
  }
  std::error_code failed;
  const std::filesystem::path before = std::filesystem::current_path(failed);
  if (failed) {
    std::fprintf(stderr, "tcudv: %s: the current directory is unknown\n", option);
    return false;
  }
  std::filesystem::current_path(directory->Path(), failed);
  if (failed) {
    std::fprintf(stderr, "tcudv: %s: cannot enter %s\n", option, directory->Path().c_str());
    return false;
  }
  std::filesystem::current_path(before, failed);
  session.OpenPortsIn(directory->Path());
  return true;
}

// After the driver has ended: closing the port waits out the answers still owed,
// and a late one among them is part of the figure.
void AdviseOnLateReplies(uint32_t timeoutMs) {
  const std::string advice = TimeoutAdvice(LateRepliesHeard(), timeoutMs);
  if (!advice.empty()) std::fprintf(stderr, "tcudv: %s\n", advice.c_str());
}

bool AllocateWorkspace(DriverSession& session, const LdiInfo& info) {
  if (session.AllocateWorkspace(info.workspaceSize)) return true;
  std::fprintf(stderr, "tcudv: the driver asks for a workspace of %u bytes; not allocated\n",
               static_cast<unsigned>(info.workspaceSize));
  return false;
}

// ColdStart, with the tool's initialisation file when one is asked for.
int32_t StartDriver(DriverSession& session, const Options& options, const LdiStartup& startup,
                    std::unique_ptr<PrivateDirectory>& directory) {
  if (!PlaceInitFile(session, options, directory)) return -1;
  const int32_t started = session.ColdStart(startup, options.instance);
  // What the driver made of the file is in the workspace: the gap asked for must be the one in
  // force.
  if (started == LDI_OK && options.gapMs && session.FrameGap() != *options.gapMs) {
    std::fprintf(stderr, "tcudv: --gap %u: the driver keeps a gap of %u ms\n",
                 static_cast<unsigned>(*options.gapMs), static_cast<unsigned>(session.FrameGap()));
  }
  return started;
}

// The port in quotes, and where it came from when the command line did not name it.
std::string PortNamed(const Options& options) {
  const std::string quoted = "'" + options.port + "'";
  return options.portFromVariable ? quoted + " (from " + kPortVariable + ")" : quoted;
}

// EndLdi after the command; a port the driver cannot close is a line failure.
int EndDriver(DriverSession& session, int exitCode) {
  if (session.End() == LDI_OK) return exitCode;
  std::fprintf(stderr, "tcudv: the driver could not close the port (EndLdi)\n");
  return CombineExitCodes(exitCode, kExitLineFailure);
}

}  // namespace

OpenedDriver OpenDriver(const Options& options) {
  OpenedDriver opened;
  ShowDriverLog(options.log);
  std::string error;
  if (!options.logFile.empty() && !LogToFile(options.logFile, error)) {
    std::fprintf(stderr, "tcudv: --log-file %s: cannot append to it: %s\n", options.logFile.c_str(),
                 error.c_str());
    return opened;
  }
  if (options.trace &&
      !ShowWireTrace(options.traceFile,
                     std::string("tcudv ") + CommandName(options.command) + " " + options.port,
                     error)) {
    std::fprintf(stderr, "tcudv: --trace-file %s: cannot append to it: %s\n",
                 options.traceFile.c_str(), error.c_str());
    return opened;
  }
  LoadedDriver loaded =
      options.driverPath.empty() ? LoadDefaultDriver() : LoadDriver(options.driverPath);
  if (loaded.ldiMain == nullptr) {
    std::fprintf(stderr, "tcudv: %s\n", loaded.error.c_str());
    return opened;
  }
  opened.path = loaded.path;
  auto session = std::make_unique<DriverSession>(loaded.ldiMain);
  const int32_t result = session->GetInfo(opened.info);
  if (result != LDI_OK) {
    std::fprintf(stderr, "tcudv: GetLdiInfo of %s: %s\n", opened.path.c_str(),
                 ResultWords(result).c_str());
    return opened;
  }
  opened.session = std::move(session);
  return opened;
}

int RunOnPort(const Options& options, const PortCommand& command) {
  const DriverPort port = PreparePort(options.port);
  if (port.name.empty()) {
    std::fprintf(stderr, "tcudv: cannot open the port %s: %s\n", PortNamed(options).c_str(),
                 port.problem.c_str());
    return port.cannotOpen ? kExitLineFailure : kExitRefused;
  }
  OpenedDriver opened = OpenDriver(options);
  if (!opened.session || !AllocateWorkspace(*opened.session, opened.info)) return kExitRefused;
  DriverSession& session = *opened.session;
  std::unique_ptr<PrivateDirectory> directory;  // the tool's initialisation file, for the run
  const int32_t started =
      StartDriver(session, options, MakeStartup(options, opened.info, port.name), directory);
  if (started < 0) return kExitRefused;
  int exitCode = kExitOk;
  if (started != LDI_OK) {
    std::fprintf(stderr, "tcudv: cannot open the port %s: %s\n", PortNamed(options).c_str(),
                 WhyPortDoesNotOpen(port.name).c_str());
    exitCode = ExitCodeFor(started);
  } else {
    exitCode = command(session, PortRun{opened.info, port.name});
  }
  const uint32_t timeoutMs = session.ReplyTimeoutMs();
  exitCode = EndDriver(session, exitCode);
  AdviseOnLateReplies(timeoutMs);
  return exitCode;
}

}  // namespace tcudv::host
