// The serial port library: eight routines over one port, no state, no log.
#include "serial/sio.h"

#include <cstddef>
#include <cstring>

#include "base/port_settings.h"
#include "serial/line_ledger.h"
#include "serial/line_rules.h"

namespace tcudv {
namespace {

inline constexpr uint32_t kOpenReadConstantMs = 1000;
inline constexpr uint32_t kQueueSize = 1200;
inline constexpr char kErrorChar = static_cast<char>(0xFC);
inline constexpr uint32_t kDrainReadMs = 50;
inline constexpr uint32_t kDrainChunk = 512;
// No write waits for ever: a device that stops taking bytes (a wedged adapter,
// a peer that holds the line) fails the write after 5 s and 10 ms a byte.
inline constexpr uint32_t kWriteBoundMs = 5000;
inline constexpr uint32_t kWriteBoundPerByteMs = 10;

// Line parameters: only the low byte of the three code fields is used.
inline uint8_t LowByte(uint16_t field) {
  return static_cast<uint8_t>(field & 0xFFu);
}

// A row of a group of the port-settings word: its bits set the field to the value.
template <typename Field>
struct SettingsRow {
  uint16_t bits;
  Field LineState::*field;
  Field value;
};

inline constexpr SettingsRow<uint8_t> kDtrGroup[] = {
    {PS_DTR_ENABLE, &LineState::fDtrControl, DTR_CONTROL_ENABLE},
    {PS_DTR_HANDSHAKE, &LineState::fDtrControl, DTR_CONTROL_HANDSHAKE},
};
inline constexpr SettingsRow<uint8_t> kRtsGroup[] = {
    {PS_RTS_ENABLE, &LineState::fRtsControl, RTS_CONTROL_ENABLE},
    {PS_RTS_HANDSHAKE, &LineState::fRtsControl, RTS_CONTROL_HANDSHAKE},
    {PS_RTS_TOGGLE, &LineState::fRtsControl, RTS_CONTROL_TOGGLE},
};
// The word only ever sets a handshake flag; it never clears one.
inline constexpr SettingsRow<bool> kHandshakeGroup[] = {
    {PS_CTS_FLOW, &LineState::fOutxCtsFlow, true},
    {PS_DSR_FLOW, &LineState::fOutxDsrFlow, true},
    {PS_DSR_SENSITIVITY, &LineState::fDsrSensitivity, true},
};

// The first row whose bits are in the word decides; none leaves the state as read.
template <typename Field, size_t N>
void ApplyGroup(uint16_t word, const SettingsRow<Field> (&group)[N], LineState* state) {
  for (const SettingsRow<Field>& row : group) {
    if ((word & row.bits) != 0) {
      state->*row.field = row.value;
      return;
    }
  }
}

void ApplyPortSettings(uint16_t word, LineState* state) {
  ApplyGroup(word, kDtrGroup, state);
  ApplyGroup(word, kRtsGroup, state);
  ApplyGroup(word, kHandshakeGroup, state);
}

// A port opened without configuration keeps its read time-outs, but gets the write bound.
void BoundWrites(CommHandle port) {
  CommTimeouts timeouts{};
  if (!CommGetTimeouts(port, &timeouts)) return;
  timeouts.writeTotalTimeoutMultiplier = kWriteBoundPerByteMs;
  timeouts.writeTotalTimeoutConstant = kWriteBoundMs;
  CommSetTimeouts(port, timeouts);
}

SioResult OpenPort(const char* name, const LdiLineParams* lineParams, uint16_t portSettings,
                   CommHandle* handle) {
  const CommHandle port = CommOpen(name);
  *handle = port;  // at once, also a failed open's INVALID_HANDLE_VALUE
  if (port == kInvalidHandle) return SioResult::kOpenFailed;

  // The null device has no port state: opened, nothing configured.
  if (std::strcmp(name, "NUL") == 0) return SioResult::kOk;

  LineState state{};
  if (!CommGetState(port, &state)) {
    CommClose(port);
    return SioResult::kGetStateFailed;
  }
  if (portSettings == 0) {
    BoundWrites(port);
    return SioResult::kOk;
  }

  state.baudRate = lineParams->baudRate;
  state.byteSize = LowByte(lineParams->dataBits);
  state.parity = LowByte(lineParams->parity);
  if (state.parity != 0) state.fParity = true;  // a code of 0 leaves fParity as read
  state.stopBits = LowByte(lineParams->stopBits);

  const CommTimeouts timeouts{0, 0, kOpenReadConstantMs, kWriteBoundPerByteMs, kWriteBoundMs};
  if (!CommSetTimeouts(port, timeouts)) {
    CommClose(port);
    return SioResult::kTimeoutsFailed;
  }

  state.errorChar = kErrorChar;
  state.fErrorChar = false;
  ApplyPortSettings(portSettings, &state);

  if (!CommSetState(port, state)) {
    CommClose(port);
    return SioResult::kSetStateFailed;
  }
  CommSetupQueues(port, kQueueSize, kQueueSize);  // result ignored
  return SioResult::kOk;
}

// A port just opened believes nothing that was on the line before: the first
// frame waits as if one had just gone, listening for a quiet line.
void StartLine(CommHandle port) {
  LineLedger ledger{};
  if (!LoadLineLedger(port, &ledger)) return;
  LineFacts facts;
  facts.now = CommTickCount();
  OnLineEvent(ledger, LineEvent::kPortOpened, facts);
  StoreLineLedger(port, ledger);
}

}  // namespace

int32_t SioCode(SioResult result) {
  switch (result) {
    case SioResult::kOk:
      return 0;
    case SioResult::kOpenFailed:
    case SioResult::kTimeoutsFailed:
    case SioResult::kDrainFailed:
      return 1;
    case SioResult::kShortWrite:
      return 2;
    case SioResult::kGetStateFailed:
      return 4;
    case SioResult::kSetStateFailed:
      return 5;
    case SioResult::kCallFailed:
    case SioResult::kNoByte:
      return 7;
  }
  return 7;
}

SioResult SioOpenResult(const char* name, const LdiLineParams* lineParams, uint16_t portSettings,
                        CommHandle* handle) {
  const SioResult result = OpenPort(name, lineParams, portSettings, handle);
  if (result == SioResult::kOk) StartLine(*handle);
  return result;
}

int32_t SioOpen(const char* name, const LdiLineParams* lineParams, uint16_t portSettings,
                CommHandle* handle) {
  return SioCode(SioOpenResult(name, lineParams, portSettings, handle));
}

int32_t SioClose(CommHandle handle) {
  return SioCode(CommClose(handle) ? SioResult::kOk : SioResult::kCallFailed);
}

int32_t SioSetReadTimeout(CommHandle handle, int32_t timeout) {
  CommTimeouts timeouts{};
  if (!CommGetTimeouts(handle, &timeouts)) return 0;
  const uint32_t previous = timeouts.readTotalTimeoutConstant;
  const uint32_t wanted = static_cast<uint32_t>(timeout) * 10u;
  if (wanted != previous) {
    timeouts.readTotalTimeoutConstant = wanted;
    if (!CommSetTimeouts(handle, timeouts)) return 0;
  }
  return static_cast<int32_t>(previous / 10u);
}

int32_t SioPurgeInput(CommHandle handle) {
  QueueCounts counts{};
  const bool queried = CommClearError(handle, &counts, QueueQuery::kInput);
  if (queried && counts.cbInQue == 0) return SIO_OK;

  // The port's own time-outs come back exactly as they were, whatever the purge found.
  CommTimeouts kept{};
  const bool timed = CommGetTimeouts(handle, &kept);
  if (timed) {
    CommTimeouts drain = kept;
    drain.readTotalTimeoutConstant = kDrainReadMs;
    CommSetTimeouts(handle, drain);
  }
  // A device that floods the line would keep full reads coming for ever: take
  // what was waiting when the purge began and one chunk more, no further.
  const uint64_t bound = uint64_t{queried ? counts.cbInQue : 0} + kDrainChunk;
  uint64_t taken = 0;
  unsigned char scratch[kDrainChunk];
  bool readOk = false;
  uint32_t got = 0;
  do {
    got = 0;
    readOk = CommRead(handle, scratch, kDrainChunk, &got);
    taken += got;
  } while (readOk && got == kDrainChunk && taken < bound);

  if (timed) CommSetTimeouts(handle, kept);
  return SioCode(readOk ? SioResult::kOk : SioResult::kDrainFailed);
}

int32_t SioSendBreak(uint32_t milliseconds, CommHandle handle) {
  CommSetBreak(handle);
  CommSleep(milliseconds);
  CommClearBreak(handle);
  return SIO_OK;
}

int32_t SioWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* written) {
  uint32_t taken = 0;
  if (!CommWrite(handle, data, count, &taken)) return SioCode(SioResult::kCallFailed);
  if (written != nullptr) *written = taken;
  return SioCode(taken == count ? SioResult::kOk : SioResult::kShortWrite);
}

SioResult SioReadResult(CommHandle handle, void* destination, uint32_t count, uint32_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  unsigned char* const bytes = static_cast<unsigned char*>(destination);
  uint32_t total = 0;
  do {
    const uint32_t missing = static_cast<uint16_t>(count - total);
    uint32_t got = 0;
    if (!CommRead(handle, bytes + total, missing, &got)) return SioResult::kCallFailed;
    if (got == 0) return SioResult::kNoByte;
    total += got;
    if (bytesRead != nullptr) *bytesRead = total;
  } while (total < count);
  return SioResult::kOk;
}

int32_t SioRead(CommHandle handle, void* destination, uint32_t count, uint32_t* bytesRead) {
  return SioCode(SioReadResult(handle, destination, count, bytesRead));
}

int32_t SioSleep(uint32_t milliseconds) {
  CommSleep(milliseconds);
  return SIO_OK;
}

}  // namespace tcudv
