// The line's rules: which frame a line answers, and when the next frame may go.
//
// Replies carry no address, so time on the line is the only proof that a line
// answers a frame. A controller answers the frames it answers in the order they
// came, so every line answers the oldest frame whose answer has not come (is
// owed). A line is believed for a frame only when every owed answer is that
// frame's: a retry may take its earlier attempt's answer, never another gate's.
// The port's ledger changes only through OnLineEvent; PlanFrame says, without
// changing anything, when the next frame may go. docs/host-interface.md ("Late
// replies") holds the same rules as a table.
#ifndef TCUDVNT_LINE_RULES_H
#define TCUDVNT_LINE_RULES_H

#include <cstdint>

#include "serial/line_ledger.h"

namespace tcudv {

// A frame's time is when its last byte was seen out; Send holds RTS 15 ms more,
// and the reply window opens then: an answer is in time when it begins within
// one reply time-out of that.
inline constexpr uint32_t kWindowOpensMs = 15;
// Replies in time in a row, each a read's first reply, after which the late
// window goes back to its start: a controller late once in a poll round of up
// to 16 gates keeps the port's window.
inline constexpr uint8_t kRepliesInTime = 16;

enum class LineEvent : uint8_t {
  kPortOpened,         // a port just opened believes nothing from before
  kFrameSent,          // its answer is owed
  kReplyRead,          // ReadReply read a complete line; its verdict follows
  kReplyTaken,         // that line holds a value: it answers the oldest owed frame
  kReplyWithoutValue,  // that line holds none: the frame's answer stays owed
  kReplyFailed,        // no complete line in time: the frame's answer stays owed
  kBytesHeard,         // bytes came while the driver listened; lines may begin among them
  kQuietWaitEnded,     // the frame may go: owed answers the plan gives up are given up
};

struct LineFacts {
  uint32_t now = 0;
  uint32_t timeoutMs = 0;
  FrameKind kind = FrameKind::kWrite;  // kFrameSent
  const char* frame = nullptr;         // kFrameSent
  uint8_t length = 0;                  // kFrameSent
  uint32_t lineTick = 0;               // kReplyRead: when the line's first byte was read
  uint32_t linesBegun = 0;             // kBytesHeard: lines that began among the bytes
  bool foundWaiting = false;  // kBytesHeard: they were waiting, when they came is not known
  bool givesUp = false;       // kQuietWaitEnded: the plan gives up owed answers
  bool lineCut = false;       // kReplyFailed: the line was too long
  bool cutAtCr = false;       // ... and its last byte read was the CR
};

// What an event found that the log tells.
struct LineNews {
  uint32_t lateness = 0;    // ms after its frame: a lateness the log has not told yet
  bool late = false;        // the line was late or no frame's
  bool stray = false;       // a line that answers no frame sent or given up
  bool windowBack = false;  // the late window went back to its start
};

LineNews OnLineEvent(LineLedger& ledger, LineEvent event, const LineFacts& facts);

// Whether the line ReadReply now takes can only be the last frame's answer.
bool LineProven(const LineLedger& ledger);

// The ms after a frame before its owed answer is given up.
uint32_t LateWindow(const LineLedger& ledger, uint32_t timeoutMs);

struct FrameAsk {
  uint32_t now;
  uint32_t callTick;  // when Send was called: the gap counts from there
  uint32_t gapMs;
  uint32_t timeoutMs;
  FrameKind kind;
  const char* frame;
  uint8_t length;
};

struct FramePlan {
  uint32_t waitMs;     // from now, until the frame may go
  uint32_t settledMs;  // the same but for bytes heard, which may keep coming: the bound's base
  bool givesUp;        // the wait gives up owed answers of other frames
};

FramePlan PlanFrame(const LineLedger& ledger, const FrameAsk& ask);

// How long bytes on the line may hold a frame back beyond its settled wait.
uint32_t QuietBoundMs(uint32_t timeoutMs);

}  // namespace tcudv

#endif
