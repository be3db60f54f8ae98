// One frame onto the line, with the wait before it and RTS around it.
#include <algorithm>

#include "base/host_log.h"
#include "serial/failure_cause.h"
#include "serial/line.h"
#include "serial/line_rules.h"
#include "serial/line_trace.h"
#include "serial/quiet_line.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kDrainSleepMs = 1;
// The drain wait's bound: a fixed 5 s, plus 10 ms for every byte of the frame
// (one byte's time at 1200 baud), far beyond what a moving line needs.
inline constexpr uint32_t kDrainBoundMs = 5000;
inline constexpr uint32_t kDrainBoundPerByteMs = 10;

const char kRtsFailed[] = "LDIYY> Send() EscapeCommFunction() failed";
const char kStatusFailed[] = "LDIYY> Send() ClearCommError() failed";
const char kNotSent[] = "LDIYY> Send() Unable to send message.";
const char kStuck[] = "LDIYY> Send() Output queue did not empty in time, frame abandoned.";

// False when the line's rules keep the frame back. The port's reply time-out
// goes to timeoutMs (0 for a device without time-outs).
bool AwaitFrameTime(CommHandle handle, const FrameAsk& ask, LineLedger& state,
                    uint32_t* timeoutMs) {
  CommTimeouts kept{};
  if (CommGetTimeouts(handle, &kept)) {
    *timeoutMs = kept.readTotalTimeoutConstant;
    const int32_t quiet = AwaitQuietLine(handle, kept, ask, state);
    return quiet == QUIET_OK || quiet == QUIET_LATE_DISCARDED;
  }
  // A device without time-outs (the null device) cannot be listened to.
  if (ask.gapMs != 0) CommSleep(ask.gapMs);
  SioPurgeInput(handle);
  return true;
}

// False when the output queue did not empty within the bound.
bool AwaitOutputDrained(CommHandle handle, uint16_t length) {
  const uint32_t bound = kDrainBoundMs + kDrainBoundPerByteMs * length;
  const uint32_t start = CommTickCount();
  for (;;) {
    QueueCounts counts{};
    if (!CommClearError(handle, &counts, QueueQuery::kOutput)) {
      HostLog(kLogInfo, kStatusFailed);
      LogFailureCause("Send", handle);
      return true;
    }
    CommSleep(kDrainSleepMs);
    if (counts.cbOutQue == 0) return true;
    if (CommTickCount() - start >= bound) return false;
  }
}

}  // namespace

int32_t Send(const char* frame, uint16_t length, CommHandle handle, uint16_t frameGap,
             FrameKind kind) {
  LineLedger state{};
  if (!LoadLineLedger(handle, &state)) {  // no open port of ours: nothing to wait for
    HostLog(kLogInfo, kNotSent);
    return SEND_FAILED;
  }
  // A failure kept since the last frame was of no consequence: what fails from here is told.
  ForgetFailureCause(handle);
  // The rules know a frame by the bytes the request buffer can hold.
  const auto known = static_cast<uint8_t>(std::min<size_t>(length, sizeof state.sent));
  const uint32_t callTick = CommTickCount();
  const FrameAsk ask{callTick, callTick, frameGap, 0, kind, frame, known};
  LineFacts sent;
  if (!AwaitFrameTime(handle, ask, state, &sent.timeoutMs)) {
    StoreLineLedger(handle, state);
    return SEND_NOT_QUIET;
  }
  if (!CommSetRts(handle)) {
    HostLog(kLogInfo, kRtsFailed);
    LogFailureCause("Send", handle);
  }

  uint32_t written = 0;
  const int32_t writeResult = SioWrite(handle, frame, length, &written);
  // Told after the frame's end, which may fail on its own.
  CommFailure writeFailure{};
  if (writeResult != SIO_OK) CommTakeFailure(handle, &writeFailure);
  // RTS never drops under the last byte, nor stays up for ever.
  const bool drained = AwaitOutputDrained(handle, length);
  sent.now = CommTickCount();
  if (state.trace && written > 0) TraceBytes(TraceWhat::kSent, frame, written, 0);
  if (drained) CommSleep(kWindowOpensMs);
  if (!CommClearRts(handle)) {
    HostLog(kLogInfo, kRtsFailed);
    LogFailureCause("Send", handle);
  }
  // A frame that failed may still have gone out in part: its answer is owed too.
  sent.kind = kind;
  sent.frame = frame;
  sent.length = known;
  OnLineEvent(state, LineEvent::kFrameSent, sent);
  StoreLineLedger(handle, state);

  if (!drained) {
    HostLog(kLogInfo, kStuck);
    return SEND_STUCK;
  }
  if (writeResult == SIO_OK && written == length) return SEND_OK;
  HostLog(kLogInfo, kNotSent);
  LogFailureCause("Send", writeFailure);
  return SEND_FAILED;
}

void AwaitOwedAnswers(CommHandle handle) {
  LineLedger ledger{};
  CommTimeouts kept{};
  if (!LoadLineLedger(handle, &ledger)) return;
  // Only frames of ours leave answers to wait for; the open's is none.
  if (ledger.owed.count == (ledger.openOwed ? 1 : 0)) return;
  if (!CommGetTimeouts(handle, &kept)) return;
  // As before a read of no frame sent: every owed answer is another frame's.
  const uint32_t now = CommTickCount();
  AwaitQuietLine(handle, kept, FrameAsk{now, now, 0, 0, FrameKind::kReadFirst, nullptr, 0}, ledger);
  StoreLineLedger(handle, ledger);
}

}  // namespace tcudv
