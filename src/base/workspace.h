// The per-instance record the host allocates: everything that lasts between calls.
#ifndef TCUDVNT_WORKSPACE_H
#define TCUDVNT_WORKSPACE_H

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "base/port_settings.h"
#include "ldi.h"

namespace tcudv {

inline constexpr uint16_t kDefaultFrameGap = 100;
// DTR up while the port is open, RTS left to Send, which raises it around each frame.
inline constexpr uint16_t kColdStartPortSettings = PS_DTR_ENABLE | PS_RTS_ENABLE;
// The reply time-out and line parameters GetLdiInfo reports as the driver's,
// and the ones ColdStart falls back on.
inline constexpr int32_t kDefaultReplyTimeout = 4;  // 40 ms
// 9600 baud, 7 data bits, even parity, one stop bit.
inline constexpr LdiLineParams kDefaultLineParams{9600, 7, 0, 2};

struct Workspace {
  int32_t replyTimeout;          // units of 10 ms
  uint32_t portHandle;           // 0: no port open
  char portName[kPortNameSize];  // NUL-terminated
  LdiLineParams lineParams;
  uint16_t portSettings;
  char replyBuffer[kReplyBufferSize];
  char requestBuffer[kRequestBufferSize];
  uint8_t resolution[kNodeRows][kParameterCount];  // decimal places, 0 to 3
  uint16_t frameGap;                               // ms before every frame
};

static_assert(sizeof(Workspace) == LDI_WORKSPACE_SIZE);
static_assert(offsetof(Workspace, replyTimeout) == 0);
static_assert(offsetof(Workspace, portHandle) == 4);
static_assert(offsetof(Workspace, portName) == 8);
static_assert(offsetof(Workspace, lineParams) == 20);
static_assert(offsetof(Workspace, portSettings) == 28);
static_assert(offsetof(Workspace, replyBuffer) == 30);
static_assert(offsetof(Workspace, requestBuffer) == 62);
static_assert(offsetof(Workspace, resolution) == 94);
static_assert(offsetof(Workspace, frameGap) == 2894);
// The part of the layout a host may read, as the public header states it.
static_assert(offsetof(Workspace, replyTimeout) == LDI_WS_REPLY_TIMEOUT_OFFSET);
static_assert(offsetof(Workspace, resolution) == LDI_WS_RESOLUTION_OFFSET);
static_assert(offsetof(Workspace, frameGap) == LDI_WS_FRAME_GAP_OFFSET);
static_assert(kNodeRows == LDI_WS_NODE_ROWS && kParameterCount == LDI_WS_PARAMETER_COUNT);

inline Workspace* WorkspaceOf(const LdiCall* call) {
  return static_cast<Workspace*>(call->workspace);
}

}  // namespace tcudv

#endif
