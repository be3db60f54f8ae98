#include "driver/host_run.h"

#include <cstdio>
#include <filesystem>

#include "driver/driver_log.h"
#include "driver/init_file.h"
#include "driver/startup_record.h"
#include "output/result_words.h"
#include "platform/private_directory.h"
#include "ports/port_path.h"

namespace tcudv::host {
namespace {

// ColdStart reads the instance's initialisation file from the current
// directory; for --gap that is a private one holding the user's file and the gap.
int32_t ColdStartWithGap(DriverSession& session, const LdiStartup& startup,
                         const Options& options) {
  std::string initFile;
  if (std::optional<FoundInitFile> found = FindInitFile(options.instance))
    initFile = found->content;
  std::string error;
  std::unique_ptr<PrivateDirectory> directory = PrivateDirectory::Make(error);
  if (!directory || !directory->PlaceFile(InitFileNames(options.instance).front(),
                                          WithGap(initFile, *options.gapMs), error)) {
    std::fprintf(stderr, "tcudv: --gap: %s\n", error.c_str());
    return -1;
  }
  std::error_code failed;
  const std::filesystem::path before = std::filesystem::current_path(failed);
  if (failed) {
    std::fprintf(stderr, "tcudv: --gap: the current directory is unknown\n");
    return -1;
  }
  std::filesystem::current_path(directory->Path(), failed);
  if (failed) {
    std::fprintf(stderr, "tcudv: --gap: cannot enter %s\n", directory->Path().c_str());
    return -1;
  }
  const int32_t started = session.ColdStart(startup, options.instance);
  std::filesystem::current_path(before, failed);
  return started;
}

// The time-out to try when replies came later than the one in force: two and a
// half times it, in whole tens of milliseconds (40 ms: 100).
uint32_t LongerTimeoutMs(uint32_t timeoutMs) {
  const uint32_t longer = (timeoutMs * 5 / 2 + 9) / 10 * 10;
  return longer < kMaxTimeoutMs ? longer : kMaxTimeoutMs;
}

void AdviseOnLateReplies(const DriverSession& session) {
  const uint32_t timeout = session.ReplyTimeoutMs();
  if (!LateRepliesSeen() || timeout == 0 || timeout >= kMaxTimeoutMs) return;
  std::fprintf(stderr, "tcudv: replies come later than the %u ms time-out: try --timeout %u\n",
               static_cast<unsigned>(timeout), static_cast<unsigned>(LongerTimeoutMs(timeout)));
}

}  // namespace

OpenedDriver OpenDriver(const Options& options) {
  OpenedDriver opened;
  ShowDriverLog(options.log);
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
    std::fprintf(stderr, "tcudv: cannot open the port '%s': %s\n", options.port.c_str(),
                 port.problem.c_str());
    return port.cannotOpen ? kExitLineFailure : kExitRefused;
  }
  OpenedDriver opened = OpenDriver(options);
  if (!opened.session) return kExitRefused;
  DriverSession& session = *opened.session;
  if (!session.AllocateWorkspace(opened.info.workspaceSize)) {
    std::fprintf(stderr, "tcudv: the driver asks for a workspace of %u bytes; not allocated\n",
                 static_cast<unsigned>(opened.info.workspaceSize));
    return kExitRefused;
  }

  PortRun run;
  run.info = opened.info;
  run.driverPort = port.name;
  const LdiStartup startup = MakeStartup(options, opened.info, port.name);
  const int32_t started = options.gapMs ? ColdStartWithGap(session, startup, options)
                                        : session.ColdStart(startup, options.instance);
  if (started < 0) return kExitRefused;
  // What the driver made of the file is in the workspace: the gap asked for must be the one in
  // force.
  if (started == LDI_OK && options.gapMs && session.FrameGap() != *options.gapMs) {
    std::fprintf(stderr, "tcudv: --gap %u: the driver keeps a gap of %u ms\n",
                 static_cast<unsigned>(*options.gapMs), static_cast<unsigned>(session.FrameGap()));
  }
  int exitCode = kExitOk;
  if (started != LDI_OK) {
    std::fprintf(stderr, "tcudv: cannot open the port '%s': %s\n", options.port.c_str(),
                 WhyPortDoesNotOpen(port.name).c_str());
    exitCode = ExitCodeFor(started);
  } else {
    exitCode = command(session, run);
    AdviseOnLateReplies(session);
  }

  if (session.End() != LDI_OK) {
    std::fprintf(stderr, "tcudv: the driver could not close the port (EndLdi)\n");
    exitCode = CombineExitCodes(exitCode, kExitLineFailure);
  }
  return exitCode;
}

}  // namespace tcudv::host
