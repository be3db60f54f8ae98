// The serial port library: small result codes of its own, no log, no state.
#ifndef TCUDVNT_SIO_H
#define TCUDVNT_SIO_H

#include <cstdint>

#include "ldi.h"
#include "platform/comm.h"

namespace tcudv {

// What a routine of the library found, each case its own; the routines
// return its number (SioCode), which the callers know: several cases share a
// number there, as the library's callers never tell them apart.
enum class SioResult : uint8_t {
  kOk,
  kOpenFailed,      // SioOpen: the device did not open
  kTimeoutsFailed,  // SioOpen: its time-outs not set, port closed
  kGetStateFailed,  // SioOpen: port closed again
  kSetStateFailed,  // SioOpen: port closed again
  kShortWrite,      // SioWrite: fewer bytes taken than asked
  kCallFailed,      // SioRead, SioWrite, SioClose: the platform's call failed
  kNoByte,          // SioRead: a read's time-out passed with no byte
  kDrainFailed,     // SioPurgeInput: the last draining read failed
};

// The library's numbers, the only place that gives them.
int32_t SioCode(SioResult result);

inline constexpr int32_t SIO_OK = 0;

// The two routines whose number stands for more than one case.
SioResult SioOpenResult(const char* name, const LdiLineParams* lineParams, uint16_t portSettings,
                        CommHandle* handle);
SioResult SioReadResult(CommHandle handle, void* destination, uint32_t count, uint32_t* bytesRead);

int32_t SioOpen(const char* name, const LdiLineParams* lineParams, uint16_t portSettings,
                CommHandle* handle);
int32_t SioClose(CommHandle handle);
// Returns the previous time-out in units of 10 ms, or 0 on failure.
int32_t SioSetReadTimeout(CommHandle handle, int32_t timeout);
int32_t SioPurgeInput(CommHandle handle);
int32_t SioSendBreak(uint32_t milliseconds, CommHandle handle);
int32_t SioWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* written);
int32_t SioRead(CommHandle handle, void* destination, uint32_t count, uint32_t* bytesRead);
int32_t SioSleep(uint32_t milliseconds);

}  // namespace tcudv

#endif
