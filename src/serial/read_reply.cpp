// One reply line off the line, read byte by byte within the reply time-out.
#include <cstring>

#include "base/host_log.h"
#include "serial/failure_cause.h"
#include "serial/line.h"
#include "serial/line_rules.h"
#include "serial/line_trace.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

// A reply line holds at most 40 text bytes and CR LF.
inline constexpr size_t kMaxLineBytes = 42;

const char kLateness[] = "LDIYY> ReadReply() replies come %u ms after their frame";
const char kWindowBack[] =
    "LDIYY> ReadReply() %u first replies in time: the late window is back to %u ms";

// received: the bytes of the line in the buffer when it returns.
int32_t ReadLine(char* buffer, size_t bufferSize, CommHandle handle, const LineLedger& ledger,
                 size_t* textLength, LineFacts& facts, size_t& received) {
  // The most bytes the line may bring: 42, and never more than leave room for the NUL.
  if (bufferSize < 2) return REPLY_TOO_LONG;
  const size_t limit = bufferSize - 1 < kMaxLineBytes ? bufferSize - 1 : kMaxLineBytes;
  bool echoSkipped = false;
  for (;;) {
    if (received == limit) {  // no CR LF within the limit: the rest stays unread
      facts.lineCut = true;
      facts.cutAtCr = buffer[received - 1] == '\r';
      return REPLY_TOO_LONG;
    }
    if (SioRead(handle, &buffer[received], 1, nullptr) != SIO_OK) return REPLY_FAILED;
    if (received == 0) facts.lineTick = CommTickCount();
    ++received;
    if (received >= 2 && buffer[received - 2] == '\r' && buffer[received - 1] == '\n') {
      buffer[received] = '\0';
      *textLength = received - 2;
      return REPLY_OK;
    }
    // No reply begins with "N": a line that begins with our whole frame is its echo.
    if (!echoSkipped && received == ledger.sentLength &&
        std::memcmp(buffer, ledger.sent, received) == 0) {
      if (ledger.trace) {
        TraceBytes(TraceWhat::kEcho, buffer, static_cast<uint32_t>(received),
                   facts.lineTick - ledger.frameTick);
      }
      echoSkipped = true;
      received = 0;
    }
  }
}

// The line as read, the bytes of a read that failed, or nothing within the wait.
void Trace(const char* buffer, size_t received, int32_t result, const LineLedger& state,
           uint32_t lineTick, uint32_t start) {
  if (received == 0) {
    TraceNothingRead(CommTickCount() - start);
    return;
  }
  TraceBytes(result == REPLY_OK ? TraceWhat::kRead : TraceWhat::kIncomplete, buffer,
             static_cast<uint32_t>(received), lineTick - state.frameTick);
}

}  // namespace

int32_t ReadReply(char* buffer, size_t bufferSize, CommHandle handle, size_t* textLength) {
  LineLedger ledger{};
  if (!LoadLineLedger(handle, &ledger)) return REPLY_FAILED;
  LineFacts facts;
  facts.timeoutMs = ledger.timeoutMs;
  const uint32_t start = ledger.trace ? CommTickCount() : 0;
  size_t received = 0;
  int32_t result = ReadLine(buffer, bufferSize, handle, ledger, textLength, facts, received);
  if (ledger.trace) Trace(buffer, received, result, ledger, facts.lineTick, start);
  // A read that failed, not one that timed out, kept why.
  if (result == REPLY_FAILED) LogFailureCause("ReadReply", handle);
  if (result == REPLY_OK) {
    OnLineEvent(ledger, LineEvent::kReplyRead, facts);
    if (!LineProven(ledger)) result = REPLY_UNPROVEN;
  } else {
    OnLineEvent(ledger, LineEvent::kReplyFailed, facts);
  }
  StoreLineLedger(handle, ledger);
  return result;
}

void ReportReply(CommHandle handle, bool holdsValue) {
  LineLedger ledger{};
  if (!LoadLineLedger(handle, &ledger)) return;
  LineFacts facts;
  facts.now = CommTickCount();
  facts.timeoutMs = ledger.timeoutMs;
  const LineNews news = OnLineEvent(
      ledger, holdsValue ? LineEvent::kReplyTaken : LineEvent::kReplyWithoutValue, facts);
  StoreLineLedger(handle, ledger);
  if (news.lateness != 0) HostLog(kLogInfo, kLateness, news.lateness);
  if (news.windowBack) {
    HostLog(kLogInfo, kWindowBack, static_cast<unsigned>(kRepliesInTime),
            LateWindow(ledger, ledger.timeoutMs));
  }
}

}  // namespace tcudv
