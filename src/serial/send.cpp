// One frame onto the line, with the gap before it and RTS around it.
#include <algorithm>
#include <cstring>

#include "base/host_log.h"
#include "serial/line.h"
#include "serial/line_memory.h"
#include "serial/quiet_line.h"
#include "serial/sio.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kDrainSleepMs = 1;
inline constexpr uint32_t kAfterDrainMs = 15;
// The drain wait's bound: a fixed 5 s, plus 10 ms for every byte of the frame
// (one byte's time at 1200 baud), far beyond what a moving line needs.
inline constexpr uint32_t kDrainBoundMs = 5000;
inline constexpr uint32_t kDrainBoundPerByteMs = 10;

const char kRtsFailed[] = "LDIYY> Send() EscapeCommFunction() failed";
const char kStatusFailed[] = "LDIYY> Send() ClearCommError() failed";
const char kNotSent[] = "LDIYY> Send() Unable to send message.";
const char kStuck[] = "LDIYY> Send() Output queue did not empty in time, frame abandoned.";

void AwaitFrameTime(CommHandle handle, uint16_t frameGap, LineMemory& memory) {
  CommTimeouts kept{};
  if (CommGetTimeouts(handle, &kept)) {
    // The frame goes whatever the wait found: it has logged what that was.
    AwaitQuietLine(handle, kept, frameGap, memory);
    return;
  }
  // A device without time-outs (the null device) cannot be listened to.
  if (frameGap != 0) CommSleep(frameGap);
  SioPurgeInput(handle);
}

// False when the output queue did not empty within the bound.
bool AwaitOutputDrained(CommHandle handle, uint16_t length) {
  const uint32_t bound = kDrainBoundMs + kDrainBoundPerByteMs * length;
  const uint32_t start = CommTickCount();
  for (;;) {
    QueueCounts counts{};
    if (!CommClearError(handle, &counts, QueueQuery::kOutput)) {
      HostLog(kLogInfo, kStatusFailed);
      return true;
    }
    CommSleep(kDrainSleepMs);
    if (counts.cbOutQue == 0) return true;
    if (CommTickCount() - start >= bound) return false;
  }
}

void NoteFrame(const char* frame, uint16_t length, LineMemory& memory) {
  const size_t kept = std::min<size_t>(length, sizeof memory.sent);
  std::memcpy(memory.sent, frame, kept);
  memory.sentLength = static_cast<uint8_t>(kept);
  memory.replyRead = false;
  memory.replied = false;
  memory.exchanged = true;
  memory.frameTick = CommTickCount();
  memory.endTick = memory.frameTick;
}

}  // namespace

int32_t Send(const char* frame, uint16_t length, CommHandle handle, uint16_t frameGap) {
  LineMemory memory{};
  if (!LoadLineMemory(handle, &memory)) {  // no open port of ours: nothing to wait for
    HostLog(kLogInfo, kNotSent);
    return SEND_FAILED;
  }
  AwaitFrameTime(handle, frameGap, memory);
  if (!CommSetRts(handle)) HostLog(kLogInfo, kRtsFailed);

  uint32_t written = 0;
  const int32_t writeResult = SioWrite(handle, frame, length, &written);
  // RTS never drops under the last byte, nor stays up for ever.
  const bool drained = AwaitOutputDrained(handle, length);
  if (drained) CommSleep(kAfterDrainMs);
  if (!CommClearRts(handle)) HostLog(kLogInfo, kRtsFailed);
  NoteFrame(frame, length, memory);
  StoreLineMemory(handle, memory);

  if (!drained) {
    HostLog(kLogInfo, kStuck);
    return SEND_STUCK;
  }
  if (writeResult == SIO_OK && written == length) return SEND_OK;
  HostLog(kLogInfo, kNotSent);
  return SEND_FAILED;
}

}  // namespace tcudv
