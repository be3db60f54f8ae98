// What the serial library knows of a port's line between calls, kept in the
// comm layer's notes of the port (never in the workspace, whose layout is fixed).
// Only the line's rules (line_rules.h) change it.
#ifndef TCUDVNT_LINE_LEDGER_H
#define TCUDVNT_LINE_LEDGER_H

#include <cstdint>

#include "base/limits.h"
#include "platform/comm.h"

namespace tcudv {

// Frames whose answer is owed, and frames whose answer was given up, remembered by time.
inline constexpr uint8_t kTicksKept = 8;

enum class FrameKind : uint8_t {
  kReadFirst,  // a read's first frame: owed answers of other frames are given up before it
  kReadAgain,  // a read's further attempts
  kNodeTest,   // the node test's reads of TMP: any line says the node lives
  kWrite,      // no line is read after it
};

// The newest frames' times, oldest first; count may exceed what is kept, and
// then the oldest times are lost (the oldest kept stands in for them).
struct FrameTicks {
  uint32_t tick[kTicksKept];
  uint8_t first;  // index of the oldest kept
  uint8_t count;  // frames counted, kept or not (at most 255)
};

struct LineLedger {
  uint32_t frameTick;      // the last frame's last byte out: its reply window opens after the hold
  uint32_t heardTick;      // the last byte heard while listening (valid when heardBytes)
  uint32_t lateWindow;     // ms after an owed frame before its answer is given up; 0: the start
  uint32_t assumedWindow;  // the window a line on probation would need, until it is checked
  uint32_t lateness;       // the longest lateness measured, ms after the frame
  uint32_t lateLogged;     // the lateness last told in the log
  uint32_t lineTick;       // the first byte of the line ReadReply read, until its verdict
  uint32_t lastGivenUp;    // the oldest frame the last give-up gave up
  uint32_t timeoutMs;      // the reply time-out when the last frame went
  FrameTicks owed;         // frames whose answer has not come, oldest first
  FrameTicks givenUp;      // frames whose owed answer was given up, newest kept
  uint8_t sameRun;         // the newest frames that are the last frame, byte for byte
  uint8_t inTime;          // first replies in time in a row
  FrameKind lastKind;      // the last frame's
  uint8_t sentLength;
  bool hasFrame;        // frameTick holds a time: a frame went, or the port was opened
  bool openOwed;        // the oldest owed answer is the open's: whatever was on the line before
  bool heardBytes;      // heardTick holds a time
  bool lineTaken;       // ReadReply read a line whose verdict is still to come
  bool echoPossible;    // the last frame's echo may still come
  bool lineCut;         // the last reply was too long: its rest, to its CR LF, is no new line
  bool cutAtCr;         // ... and the last byte read of it was the CR
  bool probation;       // answers were given up and nothing believed since
  bool checking;        // a line believed on probation: the next give-up checks it
  bool checkHeard;      // a line came while checking
  bool silenceIsDeath;  // a check found that answers given up do not come
  bool suspect;         // a line later than the late window: lines may be put to wrong frames
  bool trace;           // the wire trace is on: no rule reads it
  char sent[kRequestBufferSize];  // the last frame, to know its echo and its retries
};
static_assert(sizeof(LineLedger) <= kPortNotesSize, "the line's ledger fits a port's notes");

// False for a handle that names no open port.
bool LoadLineLedger(CommHandle handle, LineLedger* ledger);
void StoreLineLedger(CommHandle handle, const LineLedger& ledger);

}  // namespace tcudv

#endif
