/*
 * Applies one initialisation-file line to the workspace. It tries, in order, a per-parameter
 * resolution line, a RESOLUTION line covering every PF_RESOLUTION parameter of one node, an IFG
 * gap line and a TRACE line. A line holding only a newline passes silently, and any other line is
 * logged as an alarm with its number and file name.
 */
#include "config/init_line.h"

#include <cstdio>
#include <cstring>

#include "base/host_log.h"
#include "base/parameter_table.h"

namespace tcudv {
namespace {

constexpr unsigned kResolutionLimit = 4;  // decimal places 0 to 3

bool ParameterLine(Workspace& workspace, const char* line) {
  // Rows are tried in index order, and the first one that parses with a node below 100 and a
  // resolution below 4 wins; an out-of-range value falls through to the later line kinds.
  for (uint32_t param = 0; param < kParameterCount; ++param) {
    // The template's first three characters become the mnemonic.
    char format[] = "xxx %u = %u";
    // For row 2 this makes the format "SET %u = %u", so "SET 5 = 2" gives node 5 two decimals.
    std::memcpy(format, kParameters[param].mnemonic, 3);
    unsigned node = 0;
    unsigned resolution = 0;
    if (std::sscanf(line, format, &node, &resolution) == 2 && node < kNodeRows &&
        resolution < kResolutionLimit) {
      workspace.resolution[node][param] = static_cast<uint8_t>(resolution);
      HostLog(kLogInfo, "LDIYY> ReadInitFile() plc %u uses %d as resolution for %s", node,
              static_cast<int>(resolution), kParameters[param].mnemonic);
      return true;
    }
  }
  return false;
}

bool ResolutionLine(Workspace& workspace, const char* line) {
  unsigned node = 0;
  unsigned resolution = 0;
  if (std::sscanf(line, "RESOLUTION %u = %u", &node, &resolution) != 2 || node >= kNodeRows ||
      resolution >= kResolutionLimit) {
    return false;
  }
  for (uint32_t param = 0; param < kParameterCount; ++param) {
    if (kParameters[param].flags.Has(PF_RESOLUTION)) {
      workspace.resolution[node][param] = static_cast<uint8_t>(resolution);
    }
  }
  return true;
}

bool GapLine(Workspace& workspace, const char* line) {
  unsigned gap = 0;
  if (std::sscanf(line, "IFG = %u", &gap) != 1) return false;
  // Only the low 16 bits are kept; for example, 70000 gives a gap of 4464.
  workspace.frameGap = static_cast<uint16_t>(gap);
  HostLog(kLogInfo, "LDIYY> ReadInitFile() IFG = %u", gap);
  return true;
}

bool TraceSwitchLine(const char* line) {
  bool on = false;
  if (!TraceLine(line, &on)) return false;
  HostLog(kLogInfo, "LDIYY> ReadInitFile() TRACE = %u", on ? 1u : 0u);
  return true;
}

}  // namespace

bool TraceLine(const char* line, bool* on) {
  unsigned value = 0;
  // Only 0 and 1 are accepted, so "TRACE = 2" is not a trace line.
  if (std::sscanf(line, "TRACE = %u", &value) != 1 || value > 1) return false;
  *on = value == 1;
  return true;
}

void ApplyInitLine(Workspace& workspace, const char* line, uint16_t lineNumber,
                   const char* fileName) {
  if (ParameterLine(workspace, line) || ResolutionLine(workspace, line) ||
      GapLine(workspace, line) || TraceSwitchLine(line) || line[0] == '\n') {
    return;
  }
  HostLog(kLogAlarm, "LDIYY> ReadIntFile() illegal line %u in '%s'",
          static_cast<unsigned>(lineNumber), fileName);
}

}  // namespace tcudv
