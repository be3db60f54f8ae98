// The few serial-port operations the serial library needs, in types of our own.
// One implementation is linked in: comm_win32.cpp, the comm_posix_*.cpp files, or the
// tests' fake. Nothing here knows of frames, gates or workspaces.
#ifndef TCUDVNT_COMM_H
#define TCUDVNT_COMM_H

#include <cstdint>

namespace tcudv {

// A port handle as the workspace keeps it: 32 bits, never 0 for an open port.
using CommHandle = uint32_t;
inline constexpr CommHandle kInvalidHandle = 0xFFFFFFFFu;  // a failed open

inline constexpr uint8_t DTR_CONTROL_DISABLE = 0;
inline constexpr uint8_t DTR_CONTROL_ENABLE = 1;
inline constexpr uint8_t DTR_CONTROL_HANDSHAKE = 2;
inline constexpr uint8_t RTS_CONTROL_DISABLE = 0;
inline constexpr uint8_t RTS_CONTROL_ENABLE = 1;
inline constexpr uint8_t RTS_CONTROL_HANDSHAKE = 2;
inline constexpr uint8_t RTS_CONTROL_TOGGLE = 3;

// The line state the library reads, changes in part and writes back.
struct LineState {
  uint32_t baudRate;
  uint8_t byteSize;
  uint8_t parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stopBits;  // 0 one, 1 one and a half, 2 two
  bool fBinary;
  bool fParity;
  bool fOutxCtsFlow;
  bool fOutxDsrFlow;
  uint8_t fDtrControl;
  bool fDsrSensitivity;
  bool fTXContinueOnXoff;
  bool fOutX;
  bool fInX;
  bool fErrorChar;
  bool fNull;
  uint8_t fRtsControl;
  bool fAbortOnError;
  uint16_t xonLim;
  uint16_t xoffLim;
  char xonChar;
  char xoffChar;
  char errorChar;
  char eofChar;
  char evtChar;

  friend bool operator==(const LineState&, const LineState&) = default;
};

// Read and write time-outs in milliseconds. With interval and multiplier 0 a
// read returns what has come once the constant has passed.
struct CommTimeouts {
  uint32_t readIntervalTimeout;
  uint32_t readTotalTimeoutMultiplier;
  uint32_t readTotalTimeoutConstant;
  uint32_t writeTotalTimeoutMultiplier;
  uint32_t writeTotalTimeoutConstant;

  friend bool operator==(const CommTimeouts&, const CommTimeouts&) = default;
};

// Room that the comm layer keeps with each open port for the serial library,
// zeroed when the port opens. What the bytes mean is the serial library's.
inline constexpr uint32_t kPortNotesSize = 160;
struct PortNotes {
  alignas(8) unsigned char bytes[kPortNotesSize];
};

struct QueueCounts {
  uint32_t cbInQue;   // bytes received and not yet read
  uint32_t cbOutQue;  // bytes written and not yet on the line
};

// Why a call of this layer failed: the system's call that failed (a constant
// text: "read", "ioctl(TIOCEXCL)", "WriteFile") and the system's error code
// (errno on POSIX, GetLastError on Windows).
struct CommFailure {
  const char* call;
  uint32_t error;
};

// Opens a device exclusively for reading and writing; kInvalidHandle on failure.
CommHandle CommOpen(const char* name);
bool CommClose(CommHandle handle);
// The notes of an open port of this process; null for a handle that names none.
PortNotes* CommNotes(CommHandle handle);
bool CommGetState(CommHandle handle, LineState* state);
bool CommSetState(CommHandle handle, const LineState& state);
bool CommGetTimeouts(CommHandle handle, CommTimeouts* timeouts);
bool CommSetTimeouts(CommHandle handle, const CommTimeouts& timeouts);
bool CommSetupQueues(CommHandle handle, uint32_t inputSize, uint32_t outputSize);
// Which queue counts a caller needs. Where the platform asks for each count
// separately, the other is not asked for and is reported as 0.
enum class QueueQuery { kBoth, kInput, kOutput };

// Clears a pending line error and reports the queue counts.
bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery query = QueueQuery::kBoth);
bool CommSetRts(CommHandle handle);
bool CommClearRts(CommHandle handle);
// A read that times out succeeds with the bytes that came, possibly none.
bool CommRead(CommHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead);
bool CommWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* bytesWritten);
bool CommSetBreak(CommHandle handle);
bool CommClearBreak(CommHandle handle);
void CommSleep(uint32_t milliseconds);
// The last failure of a system call on the port that nobody took yet, taken
// once: false when there is none. kInvalidHandle takes the failures that no
// open port keeps: the last failed open, the last failed close, and what a
// port left untaken when it closed. failure may be null: forgotten.
bool CommTakeFailure(CommHandle handle, CommFailure* failure);
// The error code's name and the system's text for it, "EIO (Input/output
// error)", cut to fit size (which must be at least 1).
void CommErrorText(uint32_t error, char* text, uint32_t size);
// A millisecond tick from an arbitrary start that wraps at 2^32, as GetTickCount:
// only differences mean anything. It bounds waits; it is no port call.
uint32_t CommTickCount();

}  // namespace tcudv

#endif
