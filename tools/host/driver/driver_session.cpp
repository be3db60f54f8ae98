/*
 * Holds one driver instance and makes each of its calls through the driver's entry point. Every
 * operation but GetInfo goes through Call, which hands over the workspace, the instance given at
 * ColdStart and the operation's record, and runs port-opening calls in the OpenPortsIn directory.
 * AllocateWorkspace comes before ColdStart, and the workspace readers read offsets the driver
 * filled.
 */
#include "driver/driver_session.h"

#include <cstring>
#include <filesystem>

namespace tcudv::host {
namespace {

// The current directory for as long as it lives; where it cannot be entered,
// the call is made where the tool stands.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory) {
    if (directory.empty()) return;
    std::error_code failed;
    before_ = std::filesystem::current_path(failed);
    // entered_ ends true only when the old directory was read and the new one entered, so the
    // destructor goes back only after a change.
    if (!failed) std::filesystem::current_path(directory, failed);
    entered_ = !failed;
  }
  ~InDirectory() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(before_, ignored);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
  bool entered_ = false;
};

bool OpensAPort(uint32_t operation) {
  return operation == LDI_OP_COLD_START || operation == LDI_OP_RE_OPEN_COM ||
         operation == LDI_OP_CHANGE_LDI_PARAMS;
}

}  // namespace

int32_t DriverSession::GetInfo(LdiInfo& info) {
  info = LdiInfo{};
  // A zeroed call with no workspace and instance 0; it bypasses Call, so no directory is entered.
  LdiCall call{};
  call.operation = LDI_OP_GET_LDI_INFO;
  call.record = &info;
  return ldiMain_(&call);
}

bool DriverSession::AllocateWorkspace(uint32_t size) {
  if (size == 0 || size > kMaxWorkspaceSize) return false;
  workspace_.assign(size, 0);
  return true;
}

int32_t DriverSession::ColdStart(const LdiStartup& startup, uint32_t instance) {
  instance_ = instance;
  // A copy, since Call takes a non-const record.
  LdiStartup record = startup;
  return Call(LDI_OP_COLD_START, &record);
}

int32_t DriverSession::ParseAddress(LdiGateAddress& address) {
  return Call(LDI_OP_SINGLE_ADDRESS_PARSER, &address);
}

int32_t DriverSession::Read(LdiGateIo& io) {
  return Call(LDI_OP_SINGLE_READ, &io);
}

int32_t DriverSession::Write(LdiGateIo& io) {
  return Call(LDI_OP_SINGLE_WRITE, &io);
}

int32_t DriverSession::CloseCom() {
  return Call(LDI_OP_CLOSE_COM, nullptr);
}

int32_t DriverSession::ReOpenCom() {
  return Call(LDI_OP_RE_OPEN_COM, nullptr);
}

int32_t DriverSession::ChangePort(const std::string& name) {
  return ChangeParams(name, 0);  // time-out 0 and baud 0: both kept
}

int32_t DriverSession::ChangeTimeout(const std::string& name, uint32_t timeoutMs) {
  // The port is held open: the same name opens again only once it is closed.
  CloseCom();
  // Rounds up to 10 ms units: 25 ms gives 3, 30 ms gives 3, and 0 ms gives 0, the value ChangePort
  // uses to keep the time-out.
  return ChangeParams(name, (timeoutMs + 9) / 10);
}

int32_t DriverSession::ChangeParams(const std::string& name, uint32_t timeoutUnits) {
  LdiPortParams params{};
  // Name and terminating null must fit portName; otherwise refused without calling the driver.
  if (name.size() >= sizeof params.portName) return LDI_REFUSED;
  std::memcpy(params.portName, name.c_str(), name.size() + 1);
  params.replyTimeout = timeoutUnits;
  return Call(LDI_OP_CHANGE_LDI_PARAMS, &params);
}

int32_t DriverSession::End() {
  return Call(LDI_OP_END_LDI, nullptr);
}

unsigned DriverSession::Decimals(uint32_t node, uint32_t param) const {
  // Each node has a row of LDI_WS_PARAMETER_COUNT bytes from the offset: with 8 parameters, node
  // 2, parameter 3 is at offset plus 19. Outside the table or past the workspace the answer is 0.
  const size_t at = LDI_WS_RESOLUTION_OFFSET + node * LDI_WS_PARAMETER_COUNT + param;
  if (node >= LDI_WS_NODE_ROWS || param >= LDI_WS_PARAMETER_COUNT || at >= workspace_.size()) {
    return 0;
  }
  return workspace_[at];
}

uint16_t DriverSession::FrameGap() const {
  uint16_t gap = 0;
  if (workspace_.size() >= LDI_WS_FRAME_GAP_OFFSET + sizeof gap) {
    std::memcpy(&gap, workspace_.data() + LDI_WS_FRAME_GAP_OFFSET, sizeof gap);
  }
  return gap;
}

uint32_t DriverSession::ReplyTimeoutMs() const {
  int32_t units = 0;
  if (workspace_.size() >= LDI_WS_REPLY_TIMEOUT_OFFSET + sizeof units) {
    std::memcpy(&units, workspace_.data() + LDI_WS_REPLY_TIMEOUT_OFFSET, sizeof units);
  }
  // The driver counts 10 ms units: 25 read as 250 ms, zero or negative as 0.
  return units > 0 ? static_cast<uint32_t>(units) * 10u : 0u;
}

int32_t DriverSession::Call(uint32_t operation, void* record) {
  LdiCall call{};
  call.workspace = workspace_.empty() ? nullptr : workspace_.data();
  call.operation = operation;
  call.instance = instance_;
  call.record = record;
  // Lives until Call returns, so the driver runs inside the directory; other operations get an
  // empty name and stay put.
  const InDirectory in(OpensAPort(operation) ? directory_ : std::string());
  return ldiMain_(&call);
}

}  // namespace tcudv::host
