/*
 * Reads an instance's initialisation file for two callers. ReadInitFile first fills every
 * resolution entry with its parameter's default, then passes each line to ApplyInitLine.
 * TraceSwitchOf reads the same file again, only for its TRACE lines, and returns the wire-trace
 * switch. Both look for the file under three names in turn: the two-digit instance, the one-digit
 * instance, then the bare base name. A line longer than 255 characters reaches ApplyInitLine as
 * several pieces, each counted as a line of its own.
 */
#include <cstdio>

#include "base/host_log.h"
#include "base/parameter_table.h"
#include "base/workspace.h"
#include "config/init_file.h"
#include "config/init_line.h"
#include "config/read_only_file.h"
#include "config/text_mode_reader.h"

namespace tcudv {
namespace {

constexpr char kBaseName[] = "TCUDV";
constexpr size_t kFileNameSize = 16;     // 15 characters and the NUL
constexpr size_t kLineBufferSize = 256;  // pieces of at most 255 characters

void FillDefaultResolutions(Workspace& workspace) {
  for (auto& row : workspace.resolution) {
    for (uint32_t param = 0; param < kParameterCount; ++param) {
      row[param] = kParameters[param].defaultResolution;
    }
  }
}

// A name that did not fit is never cut: that try counts as missing.
FileHandle OpenIfFits(int length, const char* name) {
  // snprintf returns the length it would have written, so 16 or more means the name was cut; a
  // negative count is an encoding error.
  if (length < 0 || static_cast<size_t>(length) >= kFileNameSize) return kNoFile;
  return OpenForReading(name);
}

// For instance 7 the tries are TCUDV07.INT, TCUDV7.INT and TCUDV.INT; for instance 12 the first
// two are both TCUDV12.INT. name keeps the last try, so on success it holds the name that opened,
// which the log lines quote.
FileHandle OpenInitFile(uint32_t instance, char (&name)[kFileNameSize]) {
  FileHandle file = OpenIfFits(
      std::snprintf(name, sizeof name, "%s%02u.INT", kBaseName, static_cast<unsigned>(instance)),
      name);
  if (file == kNoFile) {
    file = OpenIfFits(
        std::snprintf(name, sizeof name, "%s%01u.INT", kBaseName, static_cast<unsigned>(instance)),
        name);
  }
  if (file == kNoFile) {
    file = OpenIfFits(std::snprintf(name, sizeof name, "%s.INT", kBaseName), name);
  }
  return file;
}

}  // namespace

void ReadInitFile(const LdiCall* call) {
  if (call == nullptr || call->workspace == nullptr) return;
  Workspace* workspace = WorkspaceOf(call);
  // The defaults are set before the file is looked for, so an instance without a file still has a
  // full table.
  FillDefaultResolutions(*workspace);

  char name[kFileNameSize];
  const FileHandle file = OpenInitFile(call->instance, name);
  if (file == kNoFile) {
    HostLog(kLogInfo, "LDIYY> ColdStart() Warning, no initfile found");
    return;
  }
  TextModeReader reader(file);
  char line[kLineBufferSize];
  uint16_t lineNumber = 0;
  while (reader.ReadLine(line, sizeof line)) {
    ++lineNumber;
    ApplyInitLine(*workspace, line, lineNumber, name);
  }
  // True only when reading stopped at kMaxFileBytes and at least one more byte followed.
  if (reader.Truncated()) {
    HostLog(kLogInfo, "LDIYY> ReadInitFile() '%s' read up to %u bytes only", name,
            static_cast<unsigned>(TextModeReader::kMaxFileBytes));
  }
  CloseFile(file);
}

bool TraceSwitchOf(uint32_t instance) {
  char name[kFileNameSize];
  const FileHandle file = OpenInitFile(instance, name);
  if (file == kNoFile) return false;
  TextModeReader reader(file);
  char line[kLineBufferSize];
  // With no file, or no line that TraceLine accepts, the trace stays off.
  bool on = false;
  while (reader.ReadLine(line, sizeof line)) TraceLine(line, &on);
  CloseFile(file);
  return on;
}

}  // namespace tcudv
