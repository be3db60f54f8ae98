/*
 * Sets up a driver workspace on a fake port whose controller answers from a script, and packs
 * value cells for the tests. SetUp resets the fake devices, adds one on COM1 and opens it as a
 * cold start does. The device's responder looks up the two maps when each frame is written, so
 * answers may be scripted any time before the transaction. Counted and stale bytes are kept apart:
 * counted replies answer frames, while stale bytes wait in the port's input.
 */
#include "fake_line.h"

#include <cstring>

#include "fake/fake_comm.h"
#include "serial/sio.h"
#include "support/driver_instance.h"
#include "support/log_capture.h"

namespace tcudv::test {
namespace {

constexpr char kPort[] = "COM1";
constexpr int32_t kReplyTimeout = 4;  // 40 ms
// These fill bytes 0 and 1 of a word cell, so a test can see whether a write to the word left them
// alone.
constexpr uint8_t kMarker0 = 0xA5;
constexpr uint8_t kMarker1 = 0x5A;

}  // namespace

Cell FloatCell(float value) {
  Cell cell{};
  std::memcpy(cell.data(), &value, sizeof value);
  return cell;
}

Cell WordCell(uint16_t word) {
  // Little-endian in bytes 2 and 3: word 0x1234 gives {0xA5, 0x5A, 0x34, 0x12}.
  return Cell{kMarker0, kMarker1, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
}

float CellAsFloat(const Cell& cell) {
  float value = 0;
  std::memcpy(&value, cell.data(), sizeof value);
  return value;
}

uint16_t CellAsWord(const Cell& cell) {
  return static_cast<uint16_t>(cell[2] | cell[3] << 8);
}

// noCellIo is declared first, so it is built before noCell takes its address; copying is deleted
// so that address stays this object's own.
CallsMissingAPart::CallsMissingAPart(Workspace& ws, LdiGateIo& io, uint32_t operation)
    : noCellIo(io),
      noWorkspace(CallRecord(nullptr, 0, operation, &io)),
      noRecord(CallRecord(&ws, 0, operation, nullptr)),
      noCell(CallRecord(&ws, 0, operation, &noCellIo)) {
  // Only the copy loses its cell; the caller's record keeps it.
  noCellIo.value = nullptr;
}

void FakeLine::SetUp() {
  fake::Reset();
  fake::Device& device = fake::AddDevice(kPort);
  device.responder = [this](const std::string& written) -> std::string {
    auto counted = counted_.find(written);
    // Counted replies go first, oldest first; an empty queue falls through to the standing answer,
    // and an unknown frame gets an empty reply.
    if (counted != counted_.end() && !counted->second.empty()) {
      std::string reply = counted->second.front();
      counted->second.pop_front();
      return reply;
    }
    auto always = always_.find(written);
    return always != always_.end() ? always->second : std::string();
  };
  // Opened as OpenCom opens a port: the line believes nothing from before.
  CommHandle handle = 0;
  ASSERT_EQ(SioOpen(kPort, &kDefaultLineParams, kColdStartPortSettings, &handle), SIO_OK);
  ws.portHandle = handle;
  SioSetReadTimeout(ws.portHandle, kReplyTimeout);
  ws.replyTimeout = kReplyTimeout;
  ws.frameGap = kDefaultFrameGap;
  FillDefaultResolution(ws);
  // Clearing after the open keeps its calls and log lines out of each test's checks.
  fake::ClearCalls();
  ClearLog();
}

void FakeLine::Answer(const std::string& frame, const std::string& reply, unsigned times) {
  for (unsigned i = 0; i < times; ++i) counted_[frame].push_back(reply);
}

void FakeLine::AnswerAlways(const std::string& frame, const std::string& reply) {
  always_[frame] = reply;
}

void FakeLine::Stale(const std::string& bytes) {
  fake::DeviceOf(ws.portHandle).input += bytes;
}

std::string FakeLine::PendingInput() const {
  return fake::DeviceOf(ws.portHandle).input;
}

LdiGateIo FakeLine::Gate(uint32_t node, uint32_t param, uint32_t type, int32_t bit, Cell& cell) {
  LdiGateIo io{};
  io.label = "gate";
  io.node = node;
  io.type = type;
  io.param = param;
  io.bit = bit;
  io.value = cell.data();
  return io;
}

int32_t FakeLine::Read(LdiGateIo& io) {
  return CallLdi(ws, 0, LDI_OP_SINGLE_READ, &io);
}

int32_t FakeLine::Write(LdiGateIo& io) {
  return CallLdi(ws, 0, LDI_OP_SINGLE_WRITE, &io);
}

}  // namespace tcudv::test
