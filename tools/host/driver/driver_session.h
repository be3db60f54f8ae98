// One driver instance as a host holds it: the workspace it allocated and the
// calls it makes through LdiMain.
#ifndef TCUDV_HOST_DRIVER_SESSION_H
#define TCUDV_HOST_DRIVER_SESSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver_loader.h"
#include "ldi.h"

namespace tcudv::host {

// Workspace sizes beyond this are taken as a broken driver, not allocated.
inline constexpr uint32_t kMaxWorkspaceSize = 1u << 20;

class DriverSession {
 public:
  explicit DriverSession(LdiMainFunction ldiMain) : ldiMain_(ldiMain) {}

  // GetLdiInfo: needs no workspace.
  int32_t GetInfo(LdiInfo& info);
  // A zeroed workspace of the size GetLdiInfo reported; false when the size is not sane.
  bool AllocateWorkspace(uint32_t size);

  int32_t ColdStart(const LdiStartup& startup, uint32_t instance);
  int32_t ParseAddress(LdiGateAddress& address);
  int32_t Read(LdiGateIo& io);
  int32_t Write(LdiGateIo& io);
  int32_t CloseCom();
  int32_t ReOpenCom();
  // ChangeLdiParams to another port name, keeping the time-out and the line.
  int32_t ChangePort(const std::string& name);
  // CloseCom, then ChangeLdiParams on the port of that name (the one open)
  // with another reply time-out, in whole 10 ms.
  int32_t ChangeTimeout(const std::string& name, uint32_t timeoutMs);

  // The driver reads the instance's initialisation file from the current
  // directory whenever it opens a port: from now on each call that opens one
  // (ColdStart, ReOpenCom, ChangeLdiParams) is made in this directory.
  void OpenPortsIn(const std::string& directory) { directory_ = directory; }
  int32_t End();

  // From the workspace after ColdStart, as any host may read it: the decimal
  // places of a node's parameter (0 outside the table) and the inter-frame gap.
  unsigned Decimals(uint32_t node, uint32_t param) const;
  uint16_t FrameGap() const;
  // The reply time-out in force, in milliseconds.
  uint32_t ReplyTimeoutMs() const;

 private:
  int32_t ChangeParams(const std::string& name, uint32_t timeoutUnits);
  int32_t Call(uint32_t operation, void* record);

  LdiMainFunction ldiMain_;
  std::vector<unsigned char> workspace_;
  uint32_t instance_ = 0;
  std::string directory_;
};

}  // namespace tcudv::host

#endif
