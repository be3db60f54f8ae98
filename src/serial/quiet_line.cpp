#include "serial/quiet_line.h"

#include <algorithm>

#include "base/host_log.h"
#include "serial/failure_cause.h"
#include "serial/line_trace.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kChunk = 64;
inline constexpr uint32_t kAtOnce = 0xFFFFFFFFu;

const char kLateDiscarded[] = "LDIYY> AwaitQuietLine() late bytes discarded: %u";
const char kNotQuiet[] =
    "LDIYY> AwaitQuietLine() line not quiet, frame not sent, bytes discarded: %u";
const char kReadFailed[] =
    "LDIYY> AwaitQuietLine() port read failed, frame not sent, bytes discarded: %u";
const char kLateness[] = "LDIYY> AwaitQuietLine() replies come %u ms after their frame";

// Where the lines begin in what the listen hears: an adapter's echo of the last
// frame, and the rest of a line too long to read, begin none.
class HeardLines {
 public:
  explicit HeardLines(const LineLedger& ledger)
      : echo_(ledger.echoPossible ? ledger.sent : nullptr),
        echoLength_(ledger.sentLength),
        inTail_(ledger.lineCut),
        previous_(ledger.cutAtCr ? '\r' : 0) {}

  // The lines that begin among the bytes.
  uint32_t Take(const unsigned char* bytes, uint32_t count) {
    uint32_t begun = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned char byte = bytes[i];
      ++all_;
      if (inTail_) {
        inTail_ = !(previous_ == '\r' && byte == '\n');
      } else if (echo_ != nullptr && echoAt_ < echoLength_ &&
                 byte == static_cast<unsigned char>(echo_[echoAt_])) {
        if (++echoAt_ == echoLength_) echo_ = nullptr;
      } else {
        echo_ = nullptr;  // no echo after all: what matched of it begins the line
        if (!inLine_) {
          inLine_ = true;
          ++begun;
        }
        if (previous_ == '\r' && byte == '\n') inLine_ = false;
      }
      previous_ = byte;
    }
    return begun;
  }
  uint32_t All() const { return all_; }

 private:
  const char* echo_;
  uint8_t echoLength_;
  uint8_t echoAt_ = 0;
  bool inTail_;
  bool inLine_ = false;
  unsigned char previous_;
  uint32_t all_ = 0;
};

// Reads of the line under time-outs of its own; the port's come back at the end.
class Listener {
 public:
  Listener(CommHandle handle, const CommTimeouts& kept) : handle_(handle), kept_(kept) {}
  ~Listener() {
    if (retimed_) CommSetTimeouts(handle_, kept_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // What is waiting now, without waiting for more. An empty input costs one
  // query, as the purge it stands for would.
  bool TakeWaiting(unsigned char* bytes, uint32_t* got) {
    QueueCounts counts{};
    *got = 0;
    const bool queried = CommClearError(handle_, &counts, QueueQuery::kInput);
    if (queried && counts.cbInQue == 0) return true;
    // A count that failed costs only a read that finds nothing: no failure to tell.
    if (!queried) ForgetFailureCause(handle_);
    return Read(kAtOnce, 0, bytes, kChunk, got);
  }

  // The first byte within `wait` ms, and what came with it; got is 0 when none came.
  bool ReadWithin(uint32_t wait, unsigned char* bytes, uint32_t* got) {
    if (!Read(0, wait, bytes, 1, got)) return false;
    if (*got == 0) return true;
    uint32_t more = 0;
    if (!TakeWaiting(bytes + 1, &more)) return false;
    *got += more;
    return true;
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
  bool retimed_ = false;
};

// What the listen found, said once in the log and once in the result.
int32_t Report(CommHandle handle, bool readFailed, bool bounded, bool late, uint32_t discarded) {
  if (readFailed) {
    HostLog(kLogInfo, kReadFailed, discarded);
    LogFailureCause("AwaitQuietLine", handle);
    return QUIET_READ_FAILED;
  }
  if (bounded) {
    HostLog(kLogInfo, kNotQuiet, discarded);
    return QUIET_BOUND_REACHED;
  }
  if (late) {
    HostLog(kLogInfo, kLateDiscarded, discarded);
    return QUIET_LATE_DISCARDED;
  }
  return QUIET_OK;
}

}  // namespace

int32_t AwaitQuietLine(CommHandle handle, const CommTimeouts& kept, FrameAsk ask,
                       LineLedger& ledger) {
  ask.timeoutMs = kept.readTotalTimeoutConstant;
  const uint32_t start = CommTickCount();
  ask.now = start;
  const uint32_t quietBound = QuietBoundMs(ask.timeoutMs);
  uint64_t settledAt =
      0;  // ms after start: when the rules but the quiet after bytes let the frame go

  HeardLines heard(ledger);
  bool late = false;
  bool readFailed = false;
  bool bounded = false;
  bool quietUntilNow = false;  // the last read waited until now and got nothing
  FramePlan plan{};
  {
    Listener listener(handle, kept);
    for (;;) {
      ask.now = CommTickCount();
      plan = PlanFrame(ledger, ask);
      const uint64_t elapsed = ask.now - start;
      // What the rules ask may grow as lines are heard; bytes alone never move the bound.
      if (plan.settledMs != 0) settledAt = std::max<uint64_t>(settledAt, elapsed + plan.settledMs);
      const uint64_t bound = settledAt + quietBound;
      unsigned char bytes[kChunk + 1];
      uint32_t got = 0;
      bool found = true;  // bytes that come back before any time passed were waiting
      if (plan.waitMs == 0) {
        // Replies carry no address: only what arrives after the frame may answer it.
        if (quietUntilNow) break;
        readFailed = !listener.TakeWaiting(bytes, &got);
        if (readFailed || got == 0) break;
      } else if (elapsed >= bound) {
        bounded = true;
        break;
      } else {
        const uint64_t wait = std::min<uint64_t>(plan.waitMs, bound - elapsed);
        readFailed = !listener.ReadWithin(static_cast<uint32_t>(wait), bytes, &got);
        if (readFailed) break;
        found = CommTickCount() == ask.now;
        quietUntilNow = got == 0;
        if (got == 0) continue;
      }
      quietUntilNow = false;
      LineFacts facts;
      facts.now = CommTickCount();
      facts.timeoutMs = ask.timeoutMs;
      facts.linesBegun = heard.Take(bytes, got);
      facts.foundWaiting = found;
      if (ledger.trace) {
        // Before a frame since the open, the open is what the bytes came after.
        TraceBytes(ledger.sentLength != 0 ? TraceWhat::kDiscarded : TraceWhat::kDiscardedAfterOpen,
                   bytes, got, facts.now - ledger.frameTick);
      }
      const LineNews news = OnLineEvent(ledger, LineEvent::kBytesHeard, facts);
      late = late || news.late;
      if (news.lateness != 0) HostLog(kLogInfo, kLateness, news.lateness);
    }
  }

  const int32_t result = Report(handle, readFailed, bounded, late, heard.All());
  if (result == QUIET_OK || result == QUIET_LATE_DISCARDED) {
    LineFacts facts;
    facts.now = CommTickCount();
    facts.timeoutMs = ask.timeoutMs;
    facts.givesUp = plan.givesUp;
    OnLineEvent(ledger, LineEvent::kQuietWaitEnded, facts);
  }
  return result;
}

}  // namespace tcudv
