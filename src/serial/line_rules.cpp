#include "serial/line_rules.h"

#include <algorithm>
#include <cstring>

#include "serial/frame_ticks.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kQuietWindowsAlways = 2;
inline constexpr uint32_t kQuietWindows = 10;
inline constexpr uint32_t kQuietBoundMs = 1000;
inline constexpr uint32_t kStartWindows = 2;
// Lines later than this after every frame remembered are strays: no controller
// answers seconds late, and a window that long would hold every frame back.
inline constexpr uint32_t kLatenessCapMs = 2000;
inline constexpr uint32_t kLatenessCapWindows = 4;

uint32_t Remaining(uint32_t since, uint32_t wanted, uint32_t now) {
  const uint32_t passed = now - since;
  return passed >= wanted ? 0 : wanted - passed;
}

bool InTime(uint32_t lateness, uint32_t timeoutMs) {
  return lateness <= kWindowOpensMs + timeoutMs;
}

uint32_t LatenessCap(uint32_t timeoutMs) {
  return std::max(kLatenessCapMs, kLatenessCapWindows * timeoutMs);
}

// The late window that covers a lateness, with a margin for the controller's jitter
// and a busy machine's.
uint32_t Grown(uint32_t lateness, uint32_t timeoutMs) {
  return lateness + std::max(timeoutMs, lateness / 2);
}

bool SameAsLast(const LineLedger& l, const char* frame, uint8_t length) {
  return l.hasFrame && length != 0 && length == l.sentLength &&
         std::memcmp(frame, l.sent, length) == 0;
}

// Every owed answer is the given frame's: a line now can only be that frame's.
bool OwedAllOf(const LineLedger& l, const char* frame, uint8_t length) {
  return !l.openOwed && l.owed.count <= l.sameRun && SameAsLast(l, frame, length);
}

// Frames given up longer ago than the lateness cap before a line at lineTick
// answer no more: forgotten.
void ForgetBeyondCap(LineLedger& l, uint32_t lineTick, uint32_t timeoutMs) {
  while (l.givenUp.count != 0 && lineTick - OldestTick(l.givenUp) > LatenessCap(timeoutMs)) {
    PopOldestTick(l.givenUp);
  }
}

// Frames given up from tick `from` on: owed again, before every frame owed now.
void Revive(LineLedger& l, uint32_t from) {
  FrameTicks all{};
  FrameTicks kept{};
  while (l.givenUp.count != 0) {
    const uint32_t tick = PopOldestTick(l.givenUp);
    PushTick(tick - from < UINT32_MAX / 2 ? all : kept, tick);
  }
  l.givenUp = kept;
  while (l.owed.count != 0) PushTick(all, PopOldestTick(l.owed));
  l.owed = all;
}

// ---- a line answers the oldest owed frame ----

// How a line came: heard while listening (its lateness is measured and told),
// found waiting when the listen began (when it came is not known), taken in a
// reply window (measured only: a retry may take its earlier attempt's answer),
// or taken by the node test or without a value (not measured).
enum class Came : uint8_t { kHeard, kFound, kTaken, kUnmeasured };

// A lateness heard (a line while listening) is told; one assumed (a line a
// retry took, which may be its earlier attempt's) only widens the window.
void Measure(LineLedger& l, uint32_t lateness, uint32_t timeoutMs, bool heard, LineNews& news) {
  if (InTime(lateness, timeoutMs)) return;
  news.late = true;
  l.inTime = 0;
  l.lateWindow = std::max(std::max(l.lateWindow, kWindowOpensMs + kStartWindows * timeoutMs),
                          Grown(lateness, timeoutMs));
  if (!heard) return;
  l.lateness = std::max(l.lateness, lateness);
  if (lateness > l.lateLogged + l.lateLogged / 4) {
    news.lateness = lateness;
    l.lateLogged = lateness;
  }
}

// A line later than the window for the oldest owed frame, or a late line a
// retry takes that no lateness the port has heard covers: its own earlier
// attempt explains it no better than a frame given up before (a controller late
// by more than the window answered that one first).
bool Unexplained(const LineLedger& l, uint32_t lateness, uint32_t timeoutMs) {
  const bool heardThatLate = l.lateness != 0 && lateness <= Grown(l.lateness, timeoutMs);
  return lateness > LateWindow(l, timeoutMs) ||
         (l.lastKind == FrameKind::kReadAgain && !InTime(lateness, timeoutMs) && !heardThatLate);
}

// A line that comes when no answer is owed is a given-up frame's after all, if
// one of the last give-up may still answer: the window that gave them up was
// too short (those given up before had a whole read's time to answer). One
// that no owed frame explains may be the answer of any frame given up within
// the lateness cap, not only of those the lateness measured now would reach:
// that lateness counts from frames after the give-ups, and is short by as much
// as the controller is late (500 ms late, it answers two reads back).
// `measured` is false for a line the node test took: it says only that the line
// lives, and a late answer behind it shows in the read's next attempts.
void ReviveIfWindowTooShort(LineLedger& l, uint32_t lineTick, uint32_t timeoutMs, bool measured) {
  if (l.openOwed) return;
  ForgetBeyondCap(l, lineTick, timeoutMs);
  if (l.givenUp.count == 0) return;
  if (l.owed.count == 0) {
    Revive(l, l.lastGivenUp);
  } else if (measured && Unexplained(l, lineTick - OldestTick(l.owed), timeoutMs)) {
    Revive(l, OldestTick(l.givenUp));
  }
}

// A line later than the late window for the frame it answers in order shows
// the window was too short: answers given up may be coming, and lines may have
// been put to the wrong frames. Until the line has been quiet for the new
// window after the newest frame, no line is believed and no owed answer counts
// as in.
void SuspectIfBeyondWindow(LineLedger& l, uint32_t lineTick, uint32_t timeoutMs) {
  if (l.openOwed) return;
  const bool beyond = l.owed.count == 0 ? l.givenUp.count != 0
                                        : lineTick - OldestTick(l.owed) > LateWindow(l, timeoutMs);
  if (beyond) l.suspect = true;
}

// A line at lineTick answers the oldest owed frame.
void Account(LineLedger& l, uint32_t lineTick, uint32_t timeoutMs, Came came, LineNews& news) {
  if (l.owed.count != 0 && l.openOwed) {  // whatever the line held before the port opened
    PopOldestTick(l.owed);
    l.openOwed = false;
    return;
  }
  const bool measured = came == Came::kHeard || came == Came::kTaken;
  ReviveIfWindowTooShort(l, lineTick, timeoutMs, measured);
  if (l.owed.count == 0) {
    news.late = true;
    news.stray = true;
    return;
  }
  const uint32_t lateness = lineTick - PopOldestTick(l.owed);
  if (measured && lateness <= LatenessCap(timeoutMs)) {
    Measure(l, lateness, timeoutMs, came == Came::kHeard, news);
  }
}

// The first line a read's first frame takes after answers were given up may be
// the oldest of them, later than every window that gave them up: its frame's own answer then
// still comes, as do the others given up. They are owed again, the line
// answers the oldest, and the next give-up waits out the lateness that would
// mean. If nothing comes in that wait, answers given up are a dead node's.
// False when there is nothing to assume: the line then answers as any other.
bool TakeOnProbation(LineLedger& l, uint32_t timeoutMs) {
  l.probation = false;
  ForgetBeyondCap(l, l.lineTick, timeoutMs);
  if (l.silenceIsDeath || l.givenUp.count == 0) return false;
  l.assumedWindow = Grown(l.lineTick - OldestTick(l.givenUp), timeoutMs);
  l.checking = true;
  Revive(l, OldestTick(l.givenUp));
  PopOldestTick(l.owed);
  return true;
}

void FrameSent(LineLedger& l, const LineFacts& f) {
  l.sameRun =
      SameAsLast(l, f.frame, f.length) ? static_cast<uint8_t>(std::min(l.sameRun + 1, 255)) : 1;
  l.sentLength = std::min<uint8_t>(f.length, sizeof l.sent);
  std::memcpy(l.sent, f.frame, l.sentLength);
  PushTick(l.owed, f.now);
  l.frameTick = f.now;
  l.timeoutMs = f.timeoutMs;
  l.hasFrame = true;
  l.lastKind = f.kind;
  l.echoPossible = true;
  l.lineTaken = false;
  l.lineCut = false;
  l.cutAtCr = false;
  l.heardBytes = false;
}

void ReplyTaken(LineLedger& l, const LineFacts& f, LineNews& news) {
  if (!l.lineTaken) return;
  l.lineTaken = false;
  const bool measured = l.lastKind != FrameKind::kNodeTest;
  const bool proven = LineProven(l);
  const bool firstInTime = l.lastKind == FrameKind::kReadFirst && l.owed.count == 1 &&
                           !l.openOwed && InTime(l.lineTick - l.frameTick, f.timeoutMs);
  // A retry's line after a give-up is never proven here: it is late, and no
  // owed frame explains it (the given-up ones are owed again).
  const bool onProbation = l.probation && proven;
  if (!(onProbation && TakeOnProbation(l, f.timeoutMs))) {
    Account(l, l.lineTick, f.timeoutMs, measured ? Came::kTaken : Came::kUnmeasured, news);
  }
  if (!firstInTime || l.checking || ++l.inTime < kRepliesInTime) return;
  l.inTime = 0;
  if (l.lateWindow != 0) {
    l.lateWindow = 0;
    news.windowBack = true;
  }
}

void BytesHeard(LineLedger& l, const LineFacts& f, LineNews& news) {
  l.heardBytes = true;
  l.heardTick = f.now;
  l.echoPossible = false;
  if (f.linesBegun != 0 && l.checking) l.checkHeard = true;
  const Came came = f.foundWaiting ? Came::kFound : Came::kHeard;
  for (uint32_t i = 0; i < f.linesBegun; ++i) {
    if (came == Came::kHeard) SuspectIfBeyondWindow(l, f.now, f.timeoutMs);
    Account(l, f.now, f.timeoutMs, came, news);
  }
}

// Gives up every owed answer. A check of a line on probation ends here: what
// its wait heard was measured; if it heard nothing, given-up answers do not come.
void GiveUpOwed(LineLedger& l) {
  if (l.checking) {
    if (!l.checkHeard) l.silenceIsDeath = true;
    l.checking = false;
    l.checkHeard = false;
    l.assumedWindow = 0;
  }
  l.suspect = false;
  if (l.openOwed) {  // the open's is no frame of ours: nothing to remember of it
    PopOldestTick(l.owed);
    l.openOwed = false;
  }
  if (l.owed.count == 0) return;
  l.probation = true;
  l.lastGivenUp = OldestTick(l.owed);
  while (l.owed.count != 0) PushTick(l.givenUp, PopOldestTick(l.owed));
}

}  // namespace

uint32_t LateWindow(const LineLedger& ledger, uint32_t timeoutMs) {
  return std::max(
      {ledger.lateWindow, ledger.assumedWindow, kWindowOpensMs + kStartWindows * timeoutMs});
}

bool LineProven(const LineLedger& ledger) {
  return ledger.owed.count != 0 && OwedAllOf(ledger, ledger.sent, ledger.sentLength);
}

LineNews OnLineEvent(LineLedger& ledger, LineEvent event, const LineFacts& facts) {
  LineNews news;
  switch (event) {
    case LineEvent::kPortOpened:
      ledger = LineLedger{};
      ledger.hasFrame = true;
      ledger.frameTick = facts.now;
      ledger.openOwed = true;
      PushTick(ledger.owed, facts.now);
      break;
    case LineEvent::kFrameSent:
      FrameSent(ledger, facts);
      break;
    case LineEvent::kReplyRead:
      ledger.lineTaken = true;
      ledger.lineTick = facts.lineTick;
      ledger.echoPossible = false;
      // A retry's line is no sign when its own run explains it; the node
      // test's says only that the line lives.
      if (ledger.lastKind == FrameKind::kReadFirst ||
          (ledger.lastKind == FrameKind::kReadAgain &&
           !OwedAllOf(ledger, ledger.sent, ledger.sentLength))) {
        SuspectIfBeyondWindow(ledger, facts.lineTick, facts.timeoutMs);
      }
      ReviveIfWindowTooShort(ledger, facts.lineTick, facts.timeoutMs,
                             ledger.lastKind != FrameKind::kNodeTest);
      break;
    case LineEvent::kReplyTaken:
      ReplyTaken(ledger, facts, news);
      break;
    case LineEvent::kReplyWithoutValue:
      if (ledger.lineTaken) {
        Account(ledger, ledger.lineTick, facts.timeoutMs, Came::kUnmeasured, news);
      }
      ledger.lineTaken = false;
      break;
    case LineEvent::kReplyFailed:
      ledger.lineTaken = false;
      ledger.echoPossible = false;
      ledger.lineCut = facts.lineCut;
      ledger.cutAtCr = facts.cutAtCr;
      break;
    case LineEvent::kBytesHeard:
      BytesHeard(ledger, facts, news);
      break;
    case LineEvent::kQuietWaitEnded:
      if (facts.givesUp) GiveUpOwed(ledger);
      break;
  }
  return news;
}

// ---- when the next frame may go: each rule a wait, the frame waits the longest ----

namespace {

// The gap counts from the call.
uint32_t GapPassed(const LineLedger&, const FrameAsk& a) {
  return Remaining(a.callTick, a.gapMs, a.now);
}

// Every answer in time to the previous frame has begun by then.
uint32_t PreviousWindowClosed(const LineLedger& l, const FrameAsk& a) {
  return l.hasFrame ? Remaining(l.frameTick, kWindowOpensMs + a.timeoutMs, a.now) : 0;
}

// Bytes heard may be a line still coming: one reply time-out of quiet after them.
uint32_t QuietAfterBytes(const LineLedger& l, const FrameAsk& a) {
  return l.heardBytes ? Remaining(l.heardTick, a.timeoutMs, a.now) : 0;
}

// A port just opened gives up what the line held before its first frame, of any kind.
bool GivesUp(const LineLedger& l, const FrameAsk& a) {
  if (l.openOwed) return true;
  if (a.kind != FrameKind::kReadFirst) return false;
  return l.suspect || (l.owed.count != 0 && !OwedAllOf(l, a.frame, a.length));
}

// A read's first line must be its own: answers owed for other frames are given
// up only once the late window has passed since the newest of them.
uint32_t OwedGivenUp(const LineLedger& l, const FrameAsk& a) {
  // The newest owed frame is the newest frame; a suspect port counts its
  // answer as owed even when a line seemed to bring it.
  return GivesUp(l, a) ? Remaining(l.frameTick, LateWindow(l, a.timeoutMs), a.now) : 0;
}

struct FrameRule {
  uint32_t (*wait)(const LineLedger&, const FrameAsk&);
  bool heldByBytes;  // bytes coming may keep pushing it: the listen's bound does not grow with it
};

// The rows of "Before a frame" in docs/host-interface.md ("Late replies").
inline constexpr FrameRule kFrameRules[] = {
    {GapPassed, false},
    {PreviousWindowClosed, false},
    {QuietAfterBytes, true},
    {OwedGivenUp, false},
};

}  // namespace

FramePlan PlanFrame(const LineLedger& ledger, const FrameAsk& ask) {
  FramePlan plan{0, 0, GivesUp(ledger, ask)};
  for (const FrameRule& rule : kFrameRules) {
    const uint32_t wait = rule.wait(ledger, ask);
    plan.waitMs = std::max(plan.waitMs, wait);
    if (!rule.heldByBytes) plan.settledMs = std::max(plan.settledMs, wait);
  }
  return plan;
}

uint32_t QuietBoundMs(uint32_t timeoutMs) {
  const uint64_t ten = uint64_t{kQuietWindows} * timeoutMs;
  return static_cast<uint32_t>(std::max<uint64_t>(uint64_t{kQuietWindowsAlways} * timeoutMs,
                                                  std::min<uint64_t>(ten, kQuietBoundMs)));
}

}  // namespace tcudv
