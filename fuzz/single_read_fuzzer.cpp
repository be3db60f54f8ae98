// Reply bytes, their timing and port failures through SingleRead (operation 5)
// on the fake comm layer, for parsed and for arbitrary gate records.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/parameter_table.h"
#include "base/workspace.h"
#include "driver_start.h"
#include "fuzz_gate.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "gate_call.h"
#include "ldi.h"
#include "line_script.h"
#include "support/fail.h"
#include "support/fixed_log.h"

namespace tcudv::fuzz {
namespace {

// Three attempts, and a gate-0 test of three more.
constexpr size_t kMostFrames = 6;

// The fields a read must leave as they were; the workspace's other fields are not compared.
bool SameLastingState(const Workspace& a, const Workspace& b) {
  return a.replyTimeout == b.replyTimeout && a.portHandle == b.portHandle &&
         std::memcmp(a.portName, b.portName, sizeof a.portName) == 0 &&
         std::memcmp(&a.lineParams, &b.lineParams, sizeof a.lineParams) == 0 &&
         a.portSettings == b.portSettings &&
         std::memcmp(a.resolution, b.resolution, sizeof a.resolution) == 0 &&
         a.frameGap == b.frameGap;
}

void CheckFrames(const FuzzGate& gate, int32_t result) {
  const std::vector<std::string> writes = OfferedFrames();
  if (writes.size() > kMostFrames) test::Fail("more than six frames for one read");
  // A raw record whose parameter is out of range cannot index kParameters, so only the count of
  // frames is checked for it.
  if (!gate.parsed && gate.io.param >= kParameterCount) return;
  if (!kParameters[gate.io.param].flags.Has(PF_READ) && !writes.empty())
    test::Fail("a frame for an unreadable parameter");
  const std::string own = ReadFrame(gate.io.node, gate.io.param);
  // Besides its own frame, a read may send the gate-0 test: the read of the same node's kParamTmp.
  const std::string test = ReadFrame(gate.io.node, kParamTmp);
  for (const std::string& written : writes) {
    if (written != own && written != test) {
      test::Fail("a frame that is neither the gate's nor the gate-0 test's");
    }
  }
  // A successful read must have sent at least one frame.
  if (result == LDI_OK && writes.empty()) test::Fail("a read succeeded without a frame");
}

void CheckCell(const FuzzGate& gate, const uint8_t (&before)[4]) {
  const uint8_t* cell = gate.cell;
  // A word value lies in bytes 2 and 3, low byte first; bytes 0 and 1 must stay as they were.
  if (gate.io.type == LDI_TYPE_WORD) {
    if (cell[0] != before[0] || cell[1] != before[1])
      test::Fail("a word read changed bytes 0 and 1");
    const unsigned word = cell[2] | cell[3] << 8;
    const bool changed = cell[2] != before[2] || cell[3] != before[3];
    // A bit gate holds a single digit: bytes 07 00 pass, while 0A 00 (10) fails.
    if (gate.io.bit != -1 && changed && word > 9) test::Fail("a bit gate got more than one digit");
  } else if (gate.io.type != LDI_TYPE_FLOAT && std::memcmp(cell, before, 4) != 0) {
    test::Fail("a gate of neither type got a value");
  }
}

}  // namespace

void FuzzOne(FuzzInput& in) {
  Workspace& workspace = StartOnFreshLine(in);
  // Copied after ColdStart and before the read, so only the read's own changes are compared.
  const Workspace before = workspace;
  GateCall call;
  CallGate(in, workspace, LDI_OP_SINGLE_READ, call);
  if (!SameLastingState(before, workspace))
    test::Fail("a read changed the workspace's lasting state");
  CheckCell(call.gate, call.cellBefore);
  CheckFrames(call.gate, call.result);
  if (call.result != LDI_OK) {
    char expected[64];
    // The last line logged must be SingleRead's with its result; result 2, for example, must give
    // "LDIYY> SingleRead(), ret val is 2".
    std::snprintf(expected, sizeof expected, "LDIYY> SingleRead(), ret val is %d",
                  static_cast<int>(call.result));
    if (std::strcmp(test::LastFixedLogLine(), expected) != 0)
      test::Fail("a failed read not logged by SingleRead last");
  }
}

}  // namespace tcudv::fuzz
