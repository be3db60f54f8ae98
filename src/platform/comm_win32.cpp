// The comm interface on Windows: the kernel32 serial functions, one for one.
// comm.h comes first: <windows.h> defines DTR_CONTROL_* and RTS_CONTROL_* as
// macros of the same values, which would otherwise rewrite comm.h's names.
// clang-format off
#include "platform/comm.h"

#include <windows.h>
// clang-format on

#include <atomic>
#include <cstddef>
#include <cstdint>

static_assert(DTR_CONTROL_HANDSHAKE == 2 && RTS_CONTROL_TOGGLE == 3,
              "comm.h's codes are the DCB's");

namespace tcudv {
namespace {

// Windows handles fit 32 bits: kept truncated, widened back with sign extension
// (INVALID_HANDLE_VALUE, -1, so meets kInvalidHandle both ways).
CommHandle ToCommHandle(HANDLE h) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

HANDLE ToNative(CommHandle v) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(static_cast<int32_t>(v)));
}

// The DCB's fields and the line state's, a pair a line, read both ways. A
// macro, as most of the DCB's fields are bit-fields, which have no address.
#define TCUDV_DCB_FIELD_PAIRS(PAIR)          \
  PAIR(BaudRate, baudRate)                   \
  PAIR(ByteSize, byteSize)                   \
  PAIR(Parity, parity)                       \
  PAIR(StopBits, stopBits)                   \
  PAIR(fBinary, fBinary)                     \
  PAIR(fParity, fParity)                     \
  PAIR(fOutxCtsFlow, fOutxCtsFlow)           \
  PAIR(fOutxDsrFlow, fOutxDsrFlow)           \
  PAIR(fDtrControl, fDtrControl)             \
  PAIR(fDsrSensitivity, fDsrSensitivity)     \
  PAIR(fTXContinueOnXoff, fTXContinueOnXoff) \
  PAIR(fOutX, fOutX)                         \
  PAIR(fInX, fInX)                           \
  PAIR(fErrorChar, fErrorChar)               \
  PAIR(fNull, fNull)                         \
  PAIR(fRtsControl, fRtsControl)             \
  PAIR(fAbortOnError, fAbortOnError)         \
  PAIR(XonLim, xonLim)                       \
  PAIR(XoffLim, xoffLim)                     \
  PAIR(XonChar, xonChar)                     \
  PAIR(XoffChar, xoffChar)                   \
  PAIR(ErrorChar, errorChar)                 \
  PAIR(EofChar, eofChar)                     \
  PAIR(EvtChar, evtChar)

// A bool becomes the bit-field's 1 or 0; the two-bit control fields keep their low two bits.
void ToDcb(const LineState& s, DCB* dcb) {
#define TCUDV_TO_DCB(dcbField, stateField) dcb->dcbField = s.stateField;
  TCUDV_DCB_FIELD_PAIRS(TCUDV_TO_DCB)
#undef TCUDV_TO_DCB
}

void FromDcb(const DCB& dcb, LineState* s) {
#define TCUDV_FROM_DCB(dcbField, stateField) \
  s->stateField = static_cast<decltype(s->stateField)>(dcb.dcbField);
  TCUDV_DCB_FIELD_PAIRS(TCUDV_FROM_DCB)
#undef TCUDV_FROM_DCB
}

#undef TCUDV_DCB_FIELD_PAIRS

// Windows opens COM10 and above only through the device namespace, \\.\COM10;
// the prefix opens COM1 to COM9 as well. A bare COMn (any case) gets it, into
// device; any other name, and one too long for device, is opened as given.
constexpr char kDevicePrefix[] = "\\\\.\\";
constexpr size_t kDeviceNameSize = 32;

const char* DeviceName(const char* name, char (&device)[kDeviceNameSize]) {
  size_t length = 0;
  while (name[length] != '\0' && length < kDeviceNameSize) ++length;
  const size_t prefixLength = sizeof kDevicePrefix - 1;
  if (length < 4 || length + prefixLength >= kDeviceNameSize) return name;
  if ((name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm') return name;
  for (size_t i = 3; i < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
  }
  for (size_t i = 0; i < prefixLength; ++i) device[i] = kDevicePrefix[i];
  for (size_t i = 0; i <= length; ++i) device[prefixLength + i] = name[i];
  return device;
}

// The state is read into a DCB whose DCBlength is 28.
constexpr DWORD kDcbLength = 28;
static_assert(sizeof(DCB) == kDcbLength, "a DCB is 28 bytes");

// Each open port's notes, found by its handle: a slot is taken at open and
// given back at close. A process has few serial ports; an open beyond the
// slots fails, since a port without notes could not keep the line's rules.
struct PortSlot {
  std::atomic<CommHandle> handle;  // 0: free
  PortNotes notes;
};
constexpr size_t kPortSlots = 64;
PortSlot slots[kPortSlots];

bool TakeSlot(CommHandle handle) {
  for (PortSlot& slot : slots) {
    CommHandle free = 0;
    if (!slot.handle.compare_exchange_strong(free, handle, std::memory_order_acq_rel)) continue;
    slot.notes = PortNotes{};  // no caller has the handle yet
    return true;
  }
  return false;
}

PortSlot* SlotOf(CommHandle handle) {
  if (handle == 0) return nullptr;
  for (PortSlot& slot : slots) {
    if (slot.handle.load(std::memory_order_acquire) == handle) return &slot;
  }
  return nullptr;
}

}  // namespace

CommHandle CommOpen(const char* name) {
  char device[kDeviceNameSize];
  const HANDLE h = CreateFileA(DeviceName(name, device), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kInvalidHandle;
  if (!TakeSlot(ToCommHandle(h))) {
    CloseHandle(h);
    return kInvalidHandle;
  }
  return ToCommHandle(h);
}

bool CommClose(CommHandle handle) {
  // The slot goes before the handle: the next open may get the same value.
  if (PortSlot* slot = SlotOf(handle)) slot->handle.store(0, std::memory_order_release);
  return CloseHandle(ToNative(handle)) != 0;
}

PortNotes* CommNotes(CommHandle handle) {
  PortSlot* slot = SlotOf(handle);
  return slot != nullptr ? &slot->notes : nullptr;
}

bool CommGetState(CommHandle handle, LineState* state) {
  DCB dcb{};
  dcb.DCBlength = kDcbLength;
  if (!GetCommState(ToNative(handle), &dcb)) return false;
  FromDcb(dcb, state);
  return true;
}

bool CommSetState(CommHandle handle, const LineState& state) {
  // Read first, so that the DCB's own reserved fields go back as they were.
  DCB dcb{};
  dcb.DCBlength = kDcbLength;
  if (!GetCommState(ToNative(handle), &dcb)) return false;
  ToDcb(state, &dcb);
  return SetCommState(ToNative(handle), &dcb) != 0;
}

bool CommGetTimeouts(CommHandle handle, CommTimeouts* timeouts) {
  COMMTIMEOUTS t{};
  if (!GetCommTimeouts(ToNative(handle), &t)) return false;
  timeouts->readIntervalTimeout = t.ReadIntervalTimeout;
  timeouts->readTotalTimeoutMultiplier = t.ReadTotalTimeoutMultiplier;
  timeouts->readTotalTimeoutConstant = t.ReadTotalTimeoutConstant;
  timeouts->writeTotalTimeoutMultiplier = t.WriteTotalTimeoutMultiplier;
  timeouts->writeTotalTimeoutConstant = t.WriteTotalTimeoutConstant;
  return true;
}

bool CommSetTimeouts(CommHandle handle, const CommTimeouts& timeouts) {
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = timeouts.readIntervalTimeout;
  t.ReadTotalTimeoutMultiplier = timeouts.readTotalTimeoutMultiplier;
  t.ReadTotalTimeoutConstant = timeouts.readTotalTimeoutConstant;
  t.WriteTotalTimeoutMultiplier = timeouts.writeTotalTimeoutMultiplier;
  t.WriteTotalTimeoutConstant = timeouts.writeTotalTimeoutConstant;
  return SetCommTimeouts(ToNative(handle), &t) != 0;
}

bool CommSetupQueues(CommHandle handle, uint32_t inputSize, uint32_t outputSize) {
  return SetupComm(ToNative(handle), inputSize, outputSize) != 0;
}

// ClearCommError reports both counts in one call: the query changes nothing here.
bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(ToNative(handle), &errors, &status)) return false;
  if (counts != nullptr) {
    counts->cbInQue = status.cbInQue;
    counts->cbOutQue = status.cbOutQue;
  }
  return true;
}

bool CommSetRts(CommHandle handle) {
  return EscapeCommFunction(ToNative(handle), SETRTS) != 0;
}

bool CommClearRts(CommHandle handle) {
  return EscapeCommFunction(ToNative(handle), CLRRTS) != 0;
}

bool CommRead(CommHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  DWORD got = 0;
  const BOOL ok = ReadFile(ToNative(handle), buffer, count, &got, nullptr);
  if (bytesRead != nullptr) *bytesRead = got;
  return ok != 0;
}

bool CommWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* bytesWritten) {
  DWORD put = 0;
  const BOOL ok = WriteFile(ToNative(handle), data, count, &put, nullptr);
  if (bytesWritten != nullptr) *bytesWritten = put;
  return ok != 0;
}

bool CommSetBreak(CommHandle handle) {
  return SetCommBreak(ToNative(handle)) != 0;
}

bool CommClearBreak(CommHandle handle) {
  return ClearCommBreak(ToNative(handle)) != 0;
}

void CommSleep(uint32_t milliseconds) {
  Sleep(milliseconds);
}

uint32_t CommTickCount() {
  return GetTickCount();
}

}  // namespace tcudv
