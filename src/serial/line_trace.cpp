/*
 * Writes the wire trace to the host log and keeps each port's trace switch in its stored ledger.
 * TraceBytes escapes at most 72 bytes into a stack buffer, then logs them with the format for
 * their kind. Every kind but kSent also gets a ms count after the frame or open. SetLineTrace
 * loads the ledger, sets the flag and stores it back.
 */
#include "serial/line_trace.h"

#include "base/host_log.h"
#include "serial/line_ledger.h"

namespace tcudv {
namespace {

// The most bytes one line shows: a listen's read and a reply line fit; more is cut.
inline constexpr uint32_t kShownBytes = 72;
// Digits for \xNN, high nibble first: byte 0x1B is shown as \x1B.
inline constexpr char kHex[] = "0123456789ABCDEF";

// text must hold 4 * kShownBytes + 1 characters.
void Escape(const unsigned char* bytes, uint32_t count, char* text) {
  // The worst case is 4 characters per byte, so 72 bytes fill at most 288 characters plus the NUL.
  char* out = text;
  // Bytes past kShownBytes are dropped, with no mark that they were cut.
  for (uint32_t i = 0; i < count && i < kShownBytes; ++i) {
    const unsigned char byte = bytes[i];
    if (byte == '\r' || byte == '\n' || byte == '\\' || byte == '"') {
      *out++ = '\\';
      *out++ = byte == '\r' ? 'r' : byte == '\n' ? 'n' : static_cast<char>(byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
      *out++ = static_cast<char>(byte);
    } else {
      *out++ = '\\';
      *out++ = 'x';
      *out++ = kHex[byte >> 4];
      *out++ = kHex[byte & 0x0F];
    }
  }
  *out = '\0';
}

const char* FormatOf(TraceWhat what) {
  switch (what) {
    case TraceWhat::kSent:
      return "LDIYY> Trace sent \"%s\"";
    case TraceWhat::kRead:
      return "LDIYY> Trace read \"%s\" %u ms after the frame";
    case TraceWhat::kIncomplete:
      return "LDIYY> Trace read incomplete \"%s\" %u ms after the frame";
    case TraceWhat::kEcho:
      return "LDIYY> Trace echo \"%s\" %u ms after the frame";
    case TraceWhat::kDiscarded:
      return "LDIYY> Trace discarded \"%s\" %u ms after the frame";
    case TraceWhat::kDiscardedAfterOpen:
      return "LDIYY> Trace discarded \"%s\" %u ms after the open";
  }
  // Reached only for a value the switch does not name; it still takes both arguments.
  return "LDIYY> Trace \"%s\" %u";
}

}  // namespace

void SetLineTrace(CommHandle handle, bool on) {
  LineLedger ledger{};
  // A port whose ledger cannot be loaded keeps its switch unchanged.
  if (!LoadLineLedger(handle, &ledger)) return;
  ledger.trace = on;
  StoreLineLedger(handle, ledger);
}

void TraceBytes(TraceWhat what, const void* bytes, uint32_t count, uint32_t ms) {
  char text[4 * kShownBytes + 1];
  Escape(static_cast<const unsigned char*>(bytes), count, text);
  // kSent's format has only %s, so ms is not passed to it.
  if (what == TraceWhat::kSent) {
    HostLog(kLogInfo, FormatOf(what), text);
  } else {
    HostLog(kLogInfo, FormatOf(what), text, static_cast<unsigned>(ms));
  }
}

void TraceNothingRead(uint32_t ms) {
  HostLog(kLogInfo, "LDIYY> Trace read nothing in %u ms", static_cast<unsigned>(ms));
}

}  // namespace tcudv
