/*
 * Prints the tool's version, then opens the driver and cold-starts it once without a port, inside
 * an empty private directory, capturing the driver's log to pick out the line that begins with the
 * version prefix. An empty line, from any failed step or a log without that line, makes the
 * command exit refused.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands/commands.h"
#include "driver/driver_log.h"
#include "driver/host_run.h"
#include "output/result_words.h"
#include "platform/private_directory.h"

namespace tcudv::host {
namespace {

constexpr const char* kVersionLineStart = "LDIYY> version";

// The driver logs its version line when an instance starts. One is started
// without a port, in an empty directory so that no initialisation file is read.
std::string DriverVersionLine(DriverSession& session, const LdiInfo& info) {
  std::string error;
  std::unique_ptr<PrivateDirectory> empty = PrivateDirectory::Make(error);
  std::error_code failed;
  const std::filesystem::path before = std::filesystem::current_path(failed);
  // Any failure before the start returns an empty line, which RunVersion reports as no version
  // line.
  if (!empty || failed || !session.AllocateWorkspace(info.workspaceSize)) return {};
  std::filesystem::current_path(empty->Path(), failed);
  if (failed) return {};
  std::string line;
  {
    // Scoped so that capturing stops before End is called.
    DriverLogCapture capture;
    LdiStartup startup{};
    startup.replyTimeout = info.defaultReplyTimeout;
    startup.lineParams = info.defaultLineParams;
    session.ColdStart(startup, 0);
    for (const std::string& each : capture.Lines()) {
      // When several lines carry the prefix, the last one wins.
      if (each.rfind(kVersionLineStart, 0) == 0) line = each;
    }
  }
  session.End();
  std::filesystem::current_path(before, failed);
  return line;
}

}  // namespace

int RunVersion(const Options& options) {
  std::printf("tcudv %s\n", TCUDV_VERSION);
  std::fflush(stdout);
  OpenedDriver opened = OpenDriver(options);
  if (!opened.session) return kExitRefused;
  const std::string line = DriverVersionLine(*opened.session, opened.info);
  std::printf("driver %s\n", opened.path.c_str());
  if (line.empty()) {
    std::printf("the driver logged no version line\n");
    return kExitRefused;
  }
  std::printf("%s\n", line.c_str());
  return kExitOk;
}

}  // namespace tcudv::host
