#include "serial/quiet_line.h"

#include <algorithm>

#include "base/host_log.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kChunk = 64;
inline constexpr uint32_t kAtOnce = 0xFFFFFFFFu;
inline constexpr uint32_t kQuietWindowsAlways = 2;
inline constexpr uint32_t kQuietWindows = 10;
inline constexpr uint32_t kQuietBoundMs = 1000;

const char kLateDiscarded[] = "LDIYY> AwaitQuietLine() late bytes discarded: %u";
const char kNotQuiet[] = "LDIYY> AwaitQuietLine() line not quiet, bytes discarded: %u";
const char kReadFailed[] = "LDIYY> AwaitQuietLine() port read failed, bytes discarded: %u";
const char kLateStarts[] =
    "LDIYY> AwaitQuietLine() replies come late: a quiet line of one reply time-out before every "
    "frame";
const char kLateEnds[] =
    "LDIYY> AwaitQuietLine() %u replies in time: no longer a quiet line before every frame";

// How long bytes may keep the frame back beyond its own wait.
uint64_t QuietBound(uint32_t timeoutMs) {
  const uint64_t ten = uint64_t{kQuietWindows} * timeoutMs;
  return std::max<uint64_t>(uint64_t{kQuietWindowsAlways} * timeoutMs,
                            std::min<uint64_t>(ten, kQuietBoundMs));
}

// What the wait discarded. After a read every byte is late, but for the rest
// of a line too long to read, up to its CR LF; after a write they are its echo
// or the controller's answer to it, which no one reads.
class Discards {
 public:
  explicit Discards(const LineMemory& memory)
      : afterRead_(memory.replyRead),
        inTail_(memory.lineCut),
        previous_(memory.cutAtCr ? '\r' : 0) {}
  void Take(const unsigned char* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      ++all_;
      if (inTail_) {
        inTail_ = !(bytes[i] == '\n' && previous_ == '\r');
        previous_ = bytes[i];
      } else if (afterRead_) {
        ++late_;
      }
    }
  }
  uint32_t Late() const { return late_; }
  uint32_t All() const { return all_; }

 private:
  bool afterRead_;
  bool inTail_;
  unsigned char previous_;
  uint32_t all_ = 0;
  uint32_t late_ = 0;
};

// Reads of the line under time-outs of its own; the port's come back at the end.
class Listener {
 public:
  Listener(CommHandle handle, const CommTimeouts& kept, Discards& discards)
      : handle_(handle), kept_(kept), discards_(discards) {}
  ~Listener() {
    if (retimed_) CommSetTimeouts(handle_, kept_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // What is waiting now, without waiting for more. An empty input costs one
  // query, as the purge it stands for would.
  bool TakeWaiting() {
    QueueCounts counts{};
    if (CommClearError(handle_, &counts, QueueQuery::kInput) && counts.cbInQue == 0) return true;
    unsigned char scratch[kChunk];
    uint32_t got = 0;
    if (!Read(kAtOnce, 0, scratch, sizeof scratch, &got)) return false;
    discards_.Take(scratch, got);
    return true;
  }

  // The first byte within `wait` ms, and what came with it; got is 0 when none came.
  bool ReadWithin(uint32_t wait, uint32_t* got) {
    unsigned char first = 0;
    if (!Read(0, wait, &first, 1, got)) return false;
    if (*got == 0) return true;
    discards_.Take(&first, 1);
    return TakeWaiting();
  }

 private:
  bool Read(uint32_t interval, uint32_t constant, unsigned char* bytes, uint32_t count,
            uint32_t* got) {
    CommTimeouts timeouts = kept_;
    timeouts.readIntervalTimeout = interval;
    timeouts.readTotalTimeoutMultiplier = 0;
    timeouts.readTotalTimeoutConstant = constant;
    CommSetTimeouts(handle_, timeouts);
    retimed_ = true;
    return CommRead(handle_, bytes, count, got);
  }

  CommHandle handle_;
  const CommTimeouts& kept_;
  Discards& discards_;
  bool retimed_ = false;
};

// What is left at `now` of `wanted` ms from `since` (nothing when nothing was exchanged).
uint32_t Remaining(const LineMemory& memory, uint32_t since, uint32_t now, uint32_t wanted) {
  const uint32_t passed = now - since;
  return !memory.exchanged || passed >= wanted ? 0 : wanted - passed;
}

// What the wait found, said once in the log and once in the result.
int32_t Report(bool readFailed, bool bounded, const Discards& discards) {
  if (readFailed) {
    HostLog(kLogInfo, kReadFailed, discards.All());
    return QUIET_READ_FAILED;
  }
  if (bounded) {
    HostLog(kLogInfo, kNotQuiet, discards.All());
    return QUIET_BOUND_REACHED;
  }
  if (discards.Late() != 0) {
    HostLog(kLogInfo, kLateDiscarded, discards.Late());
    return QUIET_LATE_DISCARDED;
  }
  return QUIET_OK;
}

void NoteLateness(uint32_t late, LineMemory& memory) {
  if (late != 0) {
    if (!memory.lateReplies) HostLog(kLogInfo, kLateStarts);
    memory.lateReplies = true;
    memory.inTime = 0;
  } else if (memory.lateReplies && memory.replied && ++memory.inTime >= kRepliesInTime) {
    memory.lateReplies = false;
    HostLog(kLogInfo, kLateEnds, static_cast<unsigned>(memory.inTime));
  }
  if (memory.quietOwed != 0) --memory.quietOwed;
}

}  // namespace

int32_t AwaitQuietLine(CommHandle handle, const CommTimeouts& kept, uint32_t gapMs,
                       LineMemory& memory) {
  const uint32_t timeout = kept.readTotalTimeoutConstant;
  const bool strict = memory.quietOwed != 0 || memory.lateReplies;
  const uint32_t quiet = strict ? timeout : std::min(gapMs, timeout);
  const uint32_t start = CommTickCount();
  // Milliseconds after start: when the frame may go, and when it goes whatever comes.
  uint64_t frameAt = std::max<uint64_t>(gapMs, Remaining(memory, memory.endTick, start, quiet));
  // A late reply may come up to two time-outs after its frame, even where the
  // read ended early on a reply that was not its own.
  if (strict) {
    frameAt = std::max<uint64_t>(frameAt, Remaining(memory, memory.frameTick, start, 2 * timeout));
  }
  const uint64_t bound = std::max<uint64_t>(gapMs, quiet) + QuietBound(timeout);

  Discards discards(memory);
  bool readFailed = false;
  bool bounded = false;
  {
    Listener listener(handle, kept, discards);
    // Replies carry no address: only what arrives after this frame may answer it.
    if (frameAt == 0) readFailed = !listener.TakeWaiting();
    uint32_t seen = 0;
    while (!readFailed) {
      const uint64_t elapsed = CommTickCount() - start;
      if (discards.All() != seen) {  // bytes came: the line must be quiet after them
        seen = discards.All();
        frameAt = std::max<uint64_t>(frameAt, elapsed + timeout);
      }
      if (elapsed >= frameAt) break;
      if (elapsed >= bound) {
        bounded = true;
        break;
      }
      uint32_t got = 0;
      if (!listener.ReadWithin(static_cast<uint32_t>(std::min(frameAt, bound) - elapsed), &got)) {
        readFailed = true;
      } else if (got == 0) {  // the whole wait passed with nothing
        bounded = frameAt > bound;
        break;
      }
    }
  }

  const int32_t result = Report(readFailed, bounded, discards);
  NoteLateness(discards.Late(), memory);
  return result;
}

}  // namespace tcudv
