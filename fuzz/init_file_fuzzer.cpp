// Initialisation file contents through ColdStart (operation 1, no port), in a
// scratch current directory.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/parameter_table.h"
#include "base/workspace.h"
#include "driver_start.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "ldi.h"
#include "support/driver_instance.h"
#include "support/fail.h"
#include "support/scratch_directory.h"

namespace tcudv::fuzz {
namespace {

constexpr int32_t kReplyTimeout = 4;

void CheckWorkspace(const Workspace& workspace, std::string_view file) {
  if (workspace.portHandle != 0) test::Fail("a port handle without a port");
  if (workspace.replyTimeout != kReplyTimeout)
    test::Fail("the reply time-out is not the start-up record's");
  // Without an "IFG" anywhere the gap stays; without an "=" every resolution does.
  if (file.find("IFG") == std::string_view::npos && workspace.frameGap != kDefaultFrameGap) {
    test::Fail("the gap changed without an IFG line");
  }
  const bool anyEquals = file.find('=') != std::string_view::npos;
  for (unsigned node = 0; node < kNodeRows; ++node) {
    for (unsigned param = 0; param < kParameterCount; ++param) {
      const uint8_t entry = workspace.resolution[node][param];
      // Every entry, whether set by the file or left at its default, must lie within 0 to 3.
      if (entry > 3) test::Fail("a resolution above 3");
      if (!anyEquals && entry != kParameters[param].defaultResolution)
        test::Fail("a resolution changed without a line");
    }
  }
}

}  // namespace

void FuzzOne(FuzzInput& in) {
  const std::string file = in.Rest();
  // Written into the scratch directory that is the current directory while ColdStart runs.
  test::WriteScratchFile("TCUDV00.INT", file.data(), file.size());

  static Workspace workspace;
  // Filled with 0xA5 before each start, so a field ColdStart leaves unset shows: portHandle, for
  // instance, would stay non-zero.
  std::memset(&workspace, 0xA5, sizeof workspace);
  LdiStartup startup = test::StartupFor("", kReplyTimeout);
  // No port is opened, so portHandle must end at 0.
  startup.openPort = 0;
  if (Call(workspace, LDI_OP_COLD_START, &startup) != LDI_OK)
    test::Fail("ColdStart without a port did not succeed");
  CheckWorkspace(workspace, file);
}

}  // namespace tcudv::fuzz
