// The comm interface on Windows: the kernel32 serial functions, one for one.
// comm.h comes first: <windows.h> defines DTR_CONTROL_* and RTS_CONTROL_* as
// macros of the same values, which would otherwise rewrite comm.h's names.
// clang-format off
#include "platform/comm.h"

#include <windows.h>

#include "platform/comm_failure_slot.h"
// clang-format on

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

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
  CommFailure failure;             // the last failed call's, until taken
  PortNotes notes;
};
constexpr size_t kPortSlots = 64;
PortSlot slots[kPortSlots];

bool TakeSlot(CommHandle handle) {
  for (PortSlot& slot : slots) {
    CommHandle free = 0;
    if (!slot.handle.compare_exchange_strong(free, handle, std::memory_order_acq_rel)) continue;
    slot.failure = CommFailure{};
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

LoneFailureSlot lone;

bool FailedWith(CommHandle handle, const char* call, DWORD error) {
  if (PortSlot* slot = SlotOf(handle)) {
    slot->failure = CommFailure{call, static_cast<uint32_t>(error)};
  } else {
    lone.Keep(call, static_cast<uint32_t>(error));
  }
  return false;
}

// Keeps GetLastError as why the call failed; returns false for the caller to return.
bool Failed(CommHandle handle, const char* call) {
  return FailedWith(handle, call, GetLastError());
}

// What the call returned, its failure kept.
bool Checked(BOOL ok, CommHandle handle, const char* call) {
  return ok != 0 || Failed(handle, call);
}

// The names of the codes a serial port meets; others are shown by number.
struct ErrorName {
  DWORD code;
  const char* name;
};
constexpr ErrorName kErrorNames[] = {
    {ERROR_INVALID_FUNCTION, "ERROR_INVALID_FUNCTION"},
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
    {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
    {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES"},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
    {ERROR_BAD_UNIT, "ERROR_BAD_UNIT"},
    {ERROR_NOT_READY, "ERROR_NOT_READY"},
    {ERROR_BAD_COMMAND, "ERROR_BAD_COMMAND"},
    {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE"},
    {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
    {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED"},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
    {ERROR_SEM_TIMEOUT, "ERROR_SEM_TIMEOUT"},
    {ERROR_OPERATION_ABORTED, "ERROR_OPERATION_ABORTED"},
    {ERROR_IO_DEVICE, "ERROR_IO_DEVICE"},
    {ERROR_COUNTER_TIMEOUT, "ERROR_COUNTER_TIMEOUT"},
    {ERROR_DEVICE_NOT_CONNECTED, "ERROR_DEVICE_NOT_CONNECTED"},
};

}  // namespace

CommHandle CommOpen(const char* name) {
  lone.Forget();
  char device[kDeviceNameSize];
  const HANDLE h = CreateFileA(DeviceName(name, device), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Failed(kInvalidHandle, "CreateFileA");
    return kInvalidHandle;
  }
  if (!TakeSlot(ToCommHandle(h))) {
    FailedWith(kInvalidHandle, "CreateFileA", ERROR_TOO_MANY_OPEN_FILES);
    CloseHandle(h);
    return kInvalidHandle;
  }
  return ToCommHandle(h);
}

bool CommClose(CommHandle handle) {
  // The slot goes before the handle: the next open may get the same value. Its
  // untaken failure stays where a caller that closed because of it finds it.
  if (PortSlot* slot = SlotOf(handle)) {
    CommFailure untaken{};
    if (TakeKeptFailure(slot->failure, &untaken)) lone.Keep(untaken.call, untaken.error);
    slot->handle.store(0, std::memory_order_release);
  }
  return Checked(CloseHandle(ToNative(handle)), kInvalidHandle, "CloseHandle");
}

bool CommTakeFailure(CommHandle handle, CommFailure* failure) {
  if (handle == kInvalidHandle) return lone.Take(failure);
  PortSlot* slot = SlotOf(handle);
  return slot != nullptr && TakeKeptFailure(slot->failure, failure);
}

void CommErrorText(uint32_t error, char* text, uint32_t size) {
  const char* name = nullptr;
  for (const ErrorName& known : kErrorNames) {
    if (known.code == error) name = known.name;
  }
  char number[24];
  if (name == nullptr) {
    std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(error));
    name = number;
  }
  char message[160];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, message, sizeof message, nullptr);
  while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' ||
                        message[length - 1] == ' ')) {
    --length;
  }
  message[length] = '\0';
  if (length == 0) {
    std::snprintf(text, size, "%s", name);
  } else {
    std::snprintf(text, size, "%s (%s)", name, message);
  }
}

PortNotes* CommNotes(CommHandle handle) {
  PortSlot* slot = SlotOf(handle);
  return slot != nullptr ? &slot->notes : nullptr;
}

bool CommGetState(CommHandle handle, LineState* state) {
  DCB dcb{};
  dcb.DCBlength = kDcbLength;
  if (!GetCommState(ToNative(handle), &dcb)) return Failed(handle, "GetCommState");
  FromDcb(dcb, state);
  return true;
}

bool CommSetState(CommHandle handle, const LineState& state) {
  // Read first, so that the DCB's own reserved fields go back as they were.
  DCB dcb{};
  dcb.DCBlength = kDcbLength;
  if (!GetCommState(ToNative(handle), &dcb)) return Failed(handle, "GetCommState");
  ToDcb(state, &dcb);
  return Checked(SetCommState(ToNative(handle), &dcb), handle, "SetCommState");
}

bool CommGetTimeouts(CommHandle handle, CommTimeouts* timeouts) {
  COMMTIMEOUTS t{};
  if (!GetCommTimeouts(ToNative(handle), &t)) return Failed(handle, "GetCommTimeouts");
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
  return Checked(SetCommTimeouts(ToNative(handle), &t), handle, "SetCommTimeouts");
}

bool CommSetupQueues(CommHandle handle, uint32_t inputSize, uint32_t outputSize) {
  return Checked(SetupComm(ToNative(handle), inputSize, outputSize), handle, "SetupComm");
}

// ClearCommError reports both counts in one call: the query changes nothing here.
bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(ToNative(handle), &errors, &status)) return Failed(handle, "ClearCommError");
  if (counts != nullptr) {
    counts->cbInQue = status.cbInQue;
    counts->cbOutQue = status.cbOutQue;
  }
  return true;
}

bool CommSetRts(CommHandle handle) {
  return Checked(EscapeCommFunction(ToNative(handle), SETRTS), handle,
                 "EscapeCommFunction(SETRTS)");
}

bool CommClearRts(CommHandle handle) {
  return Checked(EscapeCommFunction(ToNative(handle), CLRRTS), handle,
                 "EscapeCommFunction(CLRRTS)");
}

bool CommRead(CommHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  DWORD got = 0;
  const BOOL ok = ReadFile(ToNative(handle), buffer, count, &got, nullptr);
  if (bytesRead != nullptr) *bytesRead = got;
  return Checked(ok, handle, "ReadFile");
}

bool CommWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* bytesWritten) {
  DWORD put = 0;
  const BOOL ok = WriteFile(ToNative(handle), data, count, &put, nullptr);
  if (bytesWritten != nullptr) *bytesWritten = put;
  return Checked(ok, handle, "WriteFile");
}

bool CommSetBreak(CommHandle handle) {
  return Checked(SetCommBreak(ToNative(handle)), handle, "SetCommBreak");
}

bool CommClearBreak(CommHandle handle) {
  return Checked(ClearCommBreak(ToNative(handle)), handle, "ClearCommBreak");
}

void CommSleep(uint32_t milliseconds) {
  Sleep(milliseconds);
}

uint32_t CommTickCount() {
  return GetTickCount();
}

}  // namespace tcudv
