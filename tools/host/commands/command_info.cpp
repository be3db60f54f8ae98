/*
 * Prints what the driver reports about itself, one labelled line each: its path, the two name
 * texts, the banner made readable, the info tag, the workspace size, the default reply time-out
 * and the line settings.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/line_params.h"
#include "commands/commands.h"
#include "driver/host_run.h"
#include "output/banner_display.h"
#include "output/result_words.h"

namespace tcudv::host {
namespace {

// The name field holds two texts back to back: the name and a description.
void PrintNameTexts(const char* name) {
  // A null name gets one placeholder line and no description, because the description is found
  // only past the name's end.
  if (name == nullptr) {
    std::printf("name:            (none)\n");
    return;
  }
  std::printf("name:            %s\n", name);
  // The description begins one byte past the name's terminating zero: for the name "ABC" it starts
  // at name + 4.
  std::printf("description:     %s\n", name + std::strlen(name) + 1);
}

void PrintBanner(const char* banner) {
  std::printf("banner:\n");
  if (banner == nullptr) return;
  std::string shown = ReadableBanner(banner);
  std::printf("%s\n", shown.c_str());
}

}  // namespace

int RunInfo(const Options& options) {
  OpenedDriver opened = OpenDriver(options);
  if (!opened.session) return kExitRefused;
  const LdiInfo& info = opened.info;
  std::printf("driver:          %s\n", opened.path.c_str());
  PrintNameTexts(info.name);
  PrintBanner(info.banner);
  std::printf("info tag:        %u\n", static_cast<unsigned>(info.infoTag));
  std::printf("workspace size:  %u bytes\n", static_cast<unsigned>(info.workspaceSize));
  // The time-out is in units of 10 ms, so a default of 150 shows as "150 (1500 ms)".
  std::printf("reply time-out:  %d (%d ms)\n", static_cast<int>(info.defaultReplyTimeout),
              static_cast<int>(info.defaultReplyTimeout) * 10);
  std::printf("line:            %s\n", DescribeLine(info.defaultLineParams).c_str());
  return kExitOk;
}

}  // namespace tcudv::host
