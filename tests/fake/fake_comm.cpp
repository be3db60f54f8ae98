// The fake comm layer: the functions of platform/comm.h over scripted devices.
#include "fake/fake_comm.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <deque>
#include <map>

#include "platform/fresh_port.h"
#include "support/shown_bytes.h"

namespace tcudv::fake {
namespace {

// Every per-op array is indexed by the Op value, so its size is Sleep's value plus one; this holds
// only while Sleep is the last Op.
constexpr size_t kOpCount = static_cast<size_t>(Op::Sleep) + 1;
// Handles start at 0x100 and step by 4, so the first open gives 0x100 and the second 0x104. No
// handle is 0, and none repeats until Reset starts the count again.
constexpr CommHandle kFirstHandle = 0x100;
constexpr CommHandle kHandleStep = 4;

// All state of the fake, held in one static instance that every function reaches through W().
struct World {
  // A deque keeps references to devices valid as more are added, which openHandles and callers
  // rely on.
  std::deque<Device> devices;  // stable references
  std::map<CommHandle, Device*> openHandles;
  std::map<CommHandle, PortNotes> notes;  // one per open handle, as a port record keeps it
  std::vector<Call> calls;
  // For each op, how many of its next calls are still to fail.
  std::array<unsigned, kOpCount> failNext{};
  std::array<bool, kOpCount> failAlways{};
  std::array<uint32_t, kOpCount> failError{};  // the error an injected failure gives
  std::map<CommHandle, CommFailure> failures;  // each open port's last untaken failure
  CommFailure lone{};                          // an open's or a close's
  // A virtual clock in milliseconds; only reads, sleeps and AdvanceMs move it.
  uint64_t nowMs = 0;
  CommHandle nextHandle = kFirstHandle;
};

Device& AddNullDevice();

World& W() {
  static World world;
  static bool ready = false;
  // ready is set before AddNullDevice, because AddDevice calls W() again and would otherwise
  // recurse.
  if (!ready) {
    ready = true;
    AddNullDevice();
  }
  return world;
}

Device FreshDevice(const std::string& name) {
  Device device;
  device.name = name;
  device.state = kFreshLineState;
  device.timeouts = kFreshTimeouts;
  // Only the name "NUL" makes a null device.
  device.isNull = name == "NUL";
  return device;
}

Device& AddNullDevice() {
  return AddDevice("NUL");
}

Device* Find(const std::string& name) {
  for (Device& device : W().devices) {
    if (device.name == name) return &device;
  }
  return nullptr;
}

Device* OpenDevice(CommHandle handle) {
  auto it = W().openHandles.find(handle);
  return it == W().openHandles.end() ? nullptr : it->second;
}

// Starts the record of a call; the caller fills in the rest.
Call& Begin(Op op, CommHandle handle) {
  // The record is pushed before the outcome is known. The returned reference lasts only until the
  // next push into calls, so each Comm function finishes with its record before another Begin.
  Call call{};
  call.op = op;
  call.handle = handle;
  call.atMs = W().nowMs;
  W().calls.push_back(call);
  return W().calls.back();
}

// Keeps why a call failed, as the real layers do: with the open port, or in the
// slot of no port.
void Keep(CommHandle handle, Op op, uint32_t error) {
  const CommFailure failure{OpName(op), error};
  // Only an open handle has notes, so a failure on handle 0 or on a closed handle goes to the lone
  // slot.
  if (W().notes.count(handle) != 0) {
    W().failures[handle] = failure;
  } else {
    W().lone = failure;
  }
}

// Whether a scripted failure takes this call.
bool Injected(Op op) {
  const size_t i = static_cast<size_t>(op);
  // An always-failing op does not use up its count of next failures. For example, FailNext(Read,
  // 2) makes exactly the next two reads fail.
  if (W().failAlways[i]) return true;
  if (W().failNext[i] > 0) {
    --W().failNext[i];
    return true;
  }
  return false;
}

// Moves the arrivals due by the clock into the input.
void Deliver(Device& device) {
  auto& arrivals = device.arrivals;
  // Arrivals are kept sorted by time, so delivery stops at the first one still in the future.
  while (!arrivals.empty() && arrivals.front().atMs <= W().nowMs) {
    device.input += arrivals.front().bytes;
    arrivals.erase(arrivals.begin());
  }
}

// The common start of every call on a handle: the record, the failure, the device.
// Null when the call fails; `fails` says whether the null device fails it.
Device* Enter(Call& call, bool nullFails) {
  // An injected failure is kept with its scripted error. An unknown handle returns null without
  // keeping any failure, so CommTakeFailure then finds nothing.
  if (Injected(call.op)) {
    Keep(call.handle, call.op, W().failError[static_cast<size_t>(call.op)]);
    return nullptr;
  }
  Device* device = OpenDevice(call.handle);
  if (device == nullptr) return nullptr;
  if (device->isNull && nullFails) return nullptr;
  return device;
}

}  // namespace

// failError is left as it is; it is read only once FailNext or FailAlways has set it again.
void Reset() {
  World& world = W();
  world.devices.clear();
  world.openHandles.clear();
  world.notes.clear();
  world.calls.clear();
  world.failNext.fill(0);
  world.failAlways.fill(false);
  world.failures.clear();
  world.lone = CommFailure{};
  world.nowMs = 0;
  world.nextHandle = kFirstHandle;
  // The NUL device comes back after every reset, as W() adds it on first use.
  AddNullDevice();
}

Device& AddDevice(const std::string& name) {
  if (Device* existing = Find(name)) {
    // Adding a name that already exists drops every open handle to it and that handle's notes,
    // then replaces the device in place, so existing references see the fresh one.
    for (auto it = W().openHandles.begin(); it != W().openHandles.end();) {
      if (it->second == existing) W().notes.erase(it->first);
      // erase returns the following iterator; the notes are erased first, while the iterator is
      // still valid.
      it = it->second == existing ? W().openHandles.erase(it) : std::next(it);
    }
    *existing = FreshDevice(name);
    return *existing;
  }
  W().devices.push_back(FreshDevice(name));
  return W().devices.back();
}

Device& DeviceNamed(const std::string& name) {
  Device* device = Find(name);
  assert(device != nullptr && "no fake device of that name");
  return *device;
}

Device& DeviceOf(CommHandle handle) {
  Device* device = OpenDevice(handle);
  if (device == nullptr) {
    // A closed handle falls back to the device that last had it, so a test can still inspect that
    // device after a close. Handle 0 is never matched.
    for (Device& d : W().devices) {
      if (d.handle == handle && handle != 0) return d;
    }
  }
  assert(device != nullptr && "no fake device with that handle");
  return *device;
}

void FailNext(Op op, unsigned times, uint32_t error) {
  W().failNext[static_cast<size_t>(op)] = times;
  W().failError[static_cast<size_t>(op)] = error;
}

void FailAlways(Op op, bool on, uint32_t error) {
  W().failAlways[static_cast<size_t>(op)] = on;
  W().failError[static_cast<size_t>(op)] = error;
}

void Arrive(const std::string& name, uint64_t atMs, const std::string& bytes) {
  Device& device = DeviceNamed(name);
  // upper_bound places a new arrival after those with the same time, so bytes due together keep
  // the order in which they were scripted.
  auto at = std::upper_bound(device.arrivals.begin(), device.arrivals.end(), atMs,
                             [](uint64_t t, const Arrival& a) { return t < a.atMs; });
  device.arrivals.insert(at, Arrival{atMs, bytes});
  // Bytes that are already due by the clock go straight into the input.
  Deliver(device);
}

const std::vector<Call>& Calls() {
  return W().calls;
}

std::vector<Call> CallsOf(Op op) {
  std::vector<Call> of;
  for (const Call& call : W().calls) {
    if (call.op == op) of.push_back(call);
  }
  return of;
}

void ClearCalls() {
  W().calls.clear();
}

std::vector<std::string> Writes() {
  std::vector<std::string> writes;
  for (const Call& call : W().calls) {
    // Only successful writes count, cut to the bytes accepted. For example, "ABCDE" with
    // writeLimit 3 gives "ABC".
    if (call.op == Op::Write && call.ok) writes.push_back(call.bytes.substr(0, call.moved));
  }
  return writes;
}

// The name is used both as the call of a kept CommFailure and as the start of each Trace line.
const char* OpName(Op op) {
  switch (op) {
    case Op::Open:
      return "Open";
    case Op::Close:
      return "Close";
    case Op::GetState:
      return "GetState";
    case Op::SetState:
      return "SetState";
    case Op::GetTimeouts:
      return "GetTimeouts";
    case Op::SetTimeouts:
      return "SetTimeouts";
    case Op::SetupQueues:
      return "SetupQueues";
    case Op::ClearError:
      return "ClearError";
    case Op::SetRts:
      return "SetRts";
    case Op::ClearRts:
      return "ClearRts";
    case Op::Read:
      return "Read";
    case Op::Write:
      return "Write";
    case Op::SetBreak:
      return "SetBreak";
    case Op::ClearBreak:
      return "ClearBreak";
    case Op::Sleep:
      return "Sleep";
  }
  // Reached only for a value outside the named ops.
  return "?";
}

std::vector<std::string> Trace() {
  std::vector<std::string> lines;
  for (const Call& call : W().calls) {
    std::string line = OpName(call.op);
    switch (call.op) {
      case Op::Open:
        line += " " + call.bytes;
        break;
      case Op::SetState:
        // The order is baud rate, byte size, parity, stop bits. For example, 9600 with 7 bits,
        // parity 2 and stop bits 0 shows as "SetState 9600 7 2 0".
        line += " " + std::to_string(call.state.baudRate) + " " +
                std::to_string(call.state.byteSize) + " " + std::to_string(call.state.parity) +
                " " + std::to_string(call.state.stopBits);
        break;
      case Op::SetTimeouts:
        line += " " + std::to_string(call.timeouts.readIntervalTimeout) + " " +
                std::to_string(call.timeouts.readTotalTimeoutMultiplier) + " " +
                std::to_string(call.timeouts.readTotalTimeoutConstant) + " " +
                std::to_string(call.timeouts.writeTotalTimeoutMultiplier) + " " +
                std::to_string(call.timeouts.writeTotalTimeoutConstant);
        break;
      case Op::SetupQueues:
        line += " " + std::to_string(call.count) + " " + std::to_string(call.outputSize);
        break;
      case Op::Read:
        line += " " + std::to_string(call.count);
        // A read shows the bytes it returned only when it succeeded.
        if (call.ok) line += " -> '" + test::ShownBytes(call.bytes) + "'";
        break;
      case Op::Write:
        line += " " + test::ShownBytes(call.bytes);
        // The accepted count is added only for a partial write. For example, 5 bytes with 3 moved
        // shows " -> 3".
        if (call.ok && call.moved != call.count) line += " -> " + std::to_string(call.moved);
        break;
      case Op::Sleep:
        line += " " + std::to_string(call.count);
        break;
      default:
        break;
    }
    if (!call.ok) line += " failed";
    lines.push_back(line);
  }
  return lines;
}

uint64_t NowMs() {
  return W().nowMs;
}

void AdvanceMs(uint64_t milliseconds) {
  // Moving the clock does not deliver anything; due arrivals reach the input at the next read or
  // ClearError.
  W().nowMs += milliseconds;
}

}  // namespace tcudv::fake

// The comm interface, as the code under test sees it.
namespace tcudv {

using fake::Call;
using fake::Device;
using fake::Op;

CommHandle CommOpen(const char* name) {
  auto& world = fake::W();
  Call& call = fake::Begin(Op::Open, 0);
  call.bytes = name;
  call.opened = kInvalidHandle;
  // Clearing the lone slot first means a failure left from an earlier open or close cannot outlive
  // this open.
  world.lone = CommFailure{};
  if (fake::Injected(Op::Open)) {
    fake::Keep(0, Op::Open, world.failError[static_cast<size_t>(Op::Open)]);
    return kInvalidHandle;
  }
  Device* device = fake::Find(name);
  if (device == nullptr) {
    fake::Keep(0, Op::Open, ENOENT);
    return kInvalidHandle;
  }
  // The null device can be opened again while it is open, and each open gets its own handle.
  if (device->open && !device->isNull) {  // held: exclusive
    fake::Keep(0, Op::Open, EBUSY);
    return kInvalidHandle;
  }
  const CommHandle handle = world.nextHandle;
  world.nextHandle += fake::kHandleStep;
  device->open = true;
  // For a device opened more than once, this keeps only its latest handle.
  device->handle = handle;
  world.openHandles[handle] = device;
  world.notes[handle] = PortNotes{};
  call.ok = true;
  call.opened = handle;
  return handle;
}

bool CommClose(CommHandle handle) {
  Call& call = fake::Begin(Op::Close, handle);
  auto& world = fake::W();
  // An untaken failure stays where a caller that closed because of it finds it.
  if (world.failures.count(handle) != 0) world.lone = world.failures[handle];
  world.failures.erase(handle);
  const bool injected = fake::Injected(Op::Close);
  // On an injected failure the handle stays open; closing a handle that is not open keeps EBADF.
  if (injected || fake::OpenDevice(handle) == nullptr) {
    world.lone = CommFailure{
        fake::OpName(Op::Close),
        injected ? world.failError[static_cast<size_t>(Op::Close)] : static_cast<uint32_t>(EBADF)};
    return false;
  }
  Device* device = fake::OpenDevice(handle);
  fake::W().openHandles.erase(handle);
  fake::W().notes.erase(handle);
  bool stillOpen = false;
  // The device stays open while any other handle still refers to it, which only the null device
  // can have.
  for (const auto& [h, d] : fake::W().openHandles) stillOpen = stillOpen || d == device;
  device->open = stillOpen;
  // Closing also clears the break state.
  device->breakOn = false;
  // The assignment records success and returns true.
  return call.ok = true;
}

PortNotes* CommNotes(CommHandle handle) {
  const auto it = fake::W().notes.find(handle);
  // The pointer stays valid until that handle is closed, the device is added again, or Reset runs.
  return it != fake::W().notes.end() ? &it->second : nullptr;
}

bool CommGetState(CommHandle handle, LineState* state) {
  Call& call = fake::Begin(Op::GetState, handle);
  // The null device fails this call without keeping a failure.
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  *state = device->state;
  call.state = device->state;
  return call.ok = true;
}

bool CommSetState(CommHandle handle, const LineState& state) {
  Call& call = fake::Begin(Op::SetState, handle);
  // The requested state is recorded before Enter, so Trace shows it even when the call fails.
  call.state = state;
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->state = state;
  return call.ok = true;
}

bool CommGetTimeouts(CommHandle handle, CommTimeouts* timeouts) {
  Call& call = fake::Begin(Op::GetTimeouts, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  *timeouts = device->timeouts;
  call.timeouts = device->timeouts;
  return call.ok = true;
}

bool CommSetTimeouts(CommHandle handle, const CommTimeouts& timeouts) {
  Call& call = fake::Begin(Op::SetTimeouts, handle);
  call.timeouts = timeouts;
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->timeouts = timeouts;
  return call.ok = true;
}

bool CommSetupQueues(CommHandle handle, uint32_t inputSize, uint32_t outputSize) {
  Call& call = fake::Begin(Op::SetupQueues, handle);
  call.count = inputSize;
  call.outputSize = outputSize;
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->inputQueue = inputSize;
  device->outputQueue = outputSize;
  return call.ok = true;
}

bool CommClearError(CommHandle handle, QueueCounts* counts, QueueQuery query) {
  Call& call = fake::Begin(Op::ClearError, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  // Delivering first means the input count includes arrivals that are already due.
  fake::Deliver(*device);
  QueueCounts now{static_cast<uint32_t>(device->input.size()), 0};
  // Each poll after a write uses up one drain step. For example, with drainPolls 2, the next two
  // polls report outWaiting and the third reports 0.
  if (device->drainLeft > 0) {
    --device->drainLeft;
    now.cbOutQue = device->outWaiting;
  }
  // As on POSIX, a count not asked for is 0: a caller that needs it shows.
  if (query == QueueQuery::kInput) now.cbOutQue = 0;
  if (query == QueueQuery::kOutput) now.cbInQue = 0;
  if (counts != nullptr) *counts = now;
  call.counts = now;
  return call.ok = true;
}

bool CommSetRts(CommHandle handle) {
  Call& call = fake::Begin(Op::SetRts, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->rts = true;
  return call.ok = true;
}

bool CommClearRts(CommHandle handle) {
  Call& call = fake::Begin(Op::ClearRts, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->rts = false;
  return call.ok = true;
}

bool CommRead(CommHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  auto& world = fake::W();
  Call& call = fake::Begin(Op::Read, handle);
  call.count = count;
  // The count is zeroed first, so a failed read reports nothing read.
  if (bytesRead != nullptr) *bytesRead = 0;
  Device* device = fake::Enter(call, false);
  if (device == nullptr) return false;
  if (device->isNull) return call.ok = true;  // the null device reads nothing at once

  fake::Deliver(*device);
  if (device->input.size() < count) {
    const CommTimeouts& t = device->timeouts;
    // An interval of 0xFFFFFFFF with both totals 0 returns at once with what is there. All three
    // at 0 waits for arrivals with no deadline, but returns short and leaves the clock alone once
    // no arrivals are left.
    const bool atOnce = t.readIntervalTimeout == 0xFFFFFFFFu && t.readTotalTimeoutMultiplier == 0 &&
                        t.readTotalTimeoutConstant == 0;
    const bool forever = t.readIntervalTimeout == 0 && t.readTotalTimeoutMultiplier == 0 &&
                         t.readTotalTimeoutConstant == 0;
    if (!atOnce) {
      // For example, at 1000 ms with multiplier 2, count 5 and constant 100, the deadline is 1000
      // + 10 + 100 = 1110.
      const uint64_t deadline = forever
                                    ? UINT64_MAX
                                    : world.nowMs + uint64_t{t.readTotalTimeoutMultiplier} * count +
                                          t.readTotalTimeoutConstant;
      while (device->input.size() < count && !device->arrivals.empty() &&
             device->arrivals.front().atMs <= deadline) {
        // The clock jumps to each arrival's time; max keeps it from going back for an arrival that
        // was already due.
        world.nowMs = std::max(world.nowMs, device->arrivals.front().atMs);
        fake::Deliver(*device);
      }
      // A read that is still short uses up its whole deadline, as a real timeout would.
      if (device->input.size() < count && !forever) world.nowMs = deadline;
    }
  }
  // At most count bytes leave the input; the rest wait for the next read.
  const uint32_t moved = std::min<uint32_t>(count, static_cast<uint32_t>(device->input.size()));
  std::copy_n(device->input.data(), moved, static_cast<char*>(buffer));
  call.bytes = device->input.substr(0, moved);
  device->input.erase(0, moved);
  call.moved = moved;
  if (bytesRead != nullptr) *bytesRead = moved;
  return call.ok = true;
}

bool CommWrite(CommHandle handle, const void* data, uint32_t count, uint32_t* bytesWritten) {
  Call& call = fake::Begin(Op::Write, handle);
  call.count = count;
  // The whole buffer is recorded even when the device accepts only part of it.
  call.bytes.assign(static_cast<const char*>(data), count);
  if (bytesWritten != nullptr) *bytesWritten = 0;
  Device* device = fake::Enter(call, false);
  if (device == nullptr) return false;
  // The null device accepts every byte; any other device accepts at most writeLimit.
  const uint32_t moved = device->isNull ? count : std::min(count, device->writeLimit);
  call.moved = moved;
  if (bytesWritten != nullptr) *bytesWritten = moved;
  call.ok = true;
  if (!device->isNull) {
    // Waiting output is set to this write's size, not added to what was waiting before.
    device->outWaiting = moved;
    device->drainLeft = device->drainPolls;
    // The responder's reply is put straight into the input, so it can be read at once whatever the
    // clock shows.
    if (device->responder) device->input += device->responder(call.bytes.substr(0, moved));
  }
  return true;
}

bool CommSetBreak(CommHandle handle) {
  Call& call = fake::Begin(Op::SetBreak, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->breakOn = true;
  return call.ok = true;
}

bool CommClearBreak(CommHandle handle) {
  Call& call = fake::Begin(Op::ClearBreak, handle);
  Device* device = fake::Enter(call, true);
  if (device == nullptr) return false;
  device->breakOn = false;
  return call.ok = true;
}

void CommSleep(uint32_t milliseconds) {
  Call& call = fake::Begin(Op::Sleep, 0);
  call.count = milliseconds;
  call.ok = true;
  // Sleeping only moves the clock; due arrivals are delivered by the next read or ClearError.
  fake::W().nowMs += milliseconds;
}

uint32_t CommTickCount() {
  // The count wraps after 2^32 milliseconds, as the 64-bit clock is cut to 32 bits.
  return static_cast<uint32_t>(fake::W().nowMs);
}

bool CommTakeFailure(CommHandle handle, CommFailure* failure) {
  auto& world = fake::W();
  CommFailure taken{};
  // An invalid handle reads the lone slot, which opens and failed closes fill.
  if (handle == kInvalidHandle) {
    taken = world.lone;
    world.lone = CommFailure{};
  } else if (const auto it = world.failures.find(handle); it != world.failures.end()) {
    taken = it->second;
    world.failures.erase(it);
  }
  // An empty slot has no call name, so nothing is taken. Taking a failure clears it, so a second
  // call returns false; failure may be null to only test for one and clear it.
  if (taken.call == nullptr) return false;
  if (failure != nullptr) *failure = taken;
  return true;
}

}  // namespace tcudv
