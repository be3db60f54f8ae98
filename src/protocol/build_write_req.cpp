/*
 * Builds one single-write frame in the request buffer. The value is taken from the value cell by
 * gate type, the frame start is written, and the command follows at kCommandOffset. A reset
 * parameter gets an R command with no value. Any other parameter gets a C or V command, its value
 * formatted to a width that grows by one for a negative value and by one when there are decimals.
 */
#include "protocol/build_write_req.h"

#include <cstdio>
#include <cstring>

#include "base/gate.h"
#include "base/host_log.h"
#include "base/parameter_table.h"
#include "base/workspace.h"
#include "protocol/bit_write.h"
#include "protocol/frame_start.h"
#include "protocol/value_cell.h"
#include "protocol/value_text.h"

namespace tcudv {
namespace {

constexpr uint32_t kNegativeZeroBits = 0x80000000u;
constexpr uint32_t kValueWidth = 4;
constexpr uint32_t kControlWidth = 1;
constexpr size_t kValueTextSize = 8;

bool IsBelowZero(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Only a set sign bit with more bits set counts: -1.0 (0xBF800000) is below zero, while -0.0
  // (exactly 0x80000000) and every positive value are not.
  return bits > kNegativeZeroBits;
}

}  // namespace

int32_t BuildWriteReq(LdiGateIo& io, char* request, size_t requestSize, uint32_t operation,
                      LdiCall* call) {
  if ((operation & 0xFF) != LDI_OP_SINGLE_WRITE) {
    HostLog(kLogInfo, "LDIYY> Block write not possible.");
    return LDI_REFUSED;
  }
  const ParamFlags flags = kParameters[io.param].flags;
  const char* const valueId = kParameters[io.param].valueId;

  // The value first: a bit write reads its word, through the same request buffer.
  float value = 0;
  bool hasValue = true;
  if (io.type == LDI_TYPE_FLOAT) {
    value = CellFloat(io.value);
  } else if (io.type == LDI_TYPE_WORD && io.bit == kWholeWord) {
    // The word is taken as signed, so a cell word of 0xFFFF writes -1.
    value = static_cast<int16_t>(CellWord(io.value));
  } else if (io.type == LDI_TYPE_WORD) {
    const int32_t result = BitWriteValue(call, io, &value);
    if (result != LDI_OK) return result;
  } else {
    hasValue = false;
  }

  WriteFrameStart(request, requestSize, io.node);
  char* const command = request + kCommandOffset;
  const size_t commandSize = requestSize - kCommandOffset;

  // Checked before hasValue, so a reset frame is built even for a gate type with no value.
  if (flags.Has(PF_RESET)) {
    std::snprintf(command, commandSize, "R%s*", valueId);
    return LDI_OK;
  }
  if (!hasValue) return LDI_REFUSED;

  const bool control = flags.Has(PF_CONTROL);
  uint32_t width = kValueWidth;
  if (control) {
    const uint16_t word = CellWord(io.value);
    if (word != 1 && word != 2) return LDI_REFUSED;
    width = kControlWidth;
  }
  if (IsBelowZero(value)) ++width;
  const unsigned decimals = WorkspaceOf(call)->resolution[io.node][io.param];
  if (decimals != 0) ++width;

  char text[kValueTextSize];
  // For a value of -2.5 with one decimal, width is 4 + 1 + 1 and the text is "06.1".
  std::snprintf(text, sizeof text, "0%u.%u", static_cast<unsigned>(width), decimals);
  if (FormatValue(text, value) != 0) {
    HostLog(kLogInfo, "LDIYY> Value doesn't fitt in width.");
    return LDI_REFUSED;
  }
  if (control) {
    std::snprintf(command, commandSize, "C%s%s*", valueId, text);
  } else {
    std::snprintf(command, commandSize, "V%s%s*", valueId, text);
  }
  return LDI_OK;
}

}  // namespace tcudv
