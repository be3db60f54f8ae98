// Finding a gate's kind: the order of the offers and the reasons kept, on a stand-in LdiMain.
#include "gates/gate_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver_log.h"
#include "ldi.h"

namespace tcudv::host {
namespace {

// A stand-in driver whose parser accepts one kind and logs a line per refusal.
struct StandIn {
  // Static, so the plain function Main can see what each case sets; -1 matches no kind.
  static inline int32_t acceptedKind = -1;
  // Every kind the probe offers, in order.
  static inline std::vector<int32_t> offered;

  // Serves only the single-address parser. On acceptance it fills the same node, type, param and
  // bit whatever the address, so the expected gate shows what the probe copied from the record.
  static int32_t LDI_CALL Main(LdiCall* call) {
    if (call->operation != LDI_OP_SINGLE_ADDRESS_PARSER) return LDI_FAILED;
    auto* record = static_cast<LdiGateAddress*>(call->record);
    offered.push_back(record->kind);
    if (record->kind != acceptedKind) {
      // Logs one line per refusal at level 8, through the same log the probe's driverLines
      // collect.
      DriverLogLine(8, "LDIYY> refused");
      return LDI_REFUSED;
    }
    record->node = 4;
    record->type = LDI_TYPE_WORD;
    record->param = 18;
    record->bit = 2;
    return LDI_OK;
  }
};

TEST(GateProbe, OffersFloatThenWordThenDigitalAndStopsAtTheFirstAccepted) {
  const struct {
    int32_t accepted;
    std::vector<int32_t> offered;
  } cases[] = {
      {LDI_KIND_FLOAT, {LDI_KIND_FLOAT}},
      {LDI_KIND_ANALOG16, {LDI_KIND_FLOAT, LDI_KIND_ANALOG16}},
      {LDI_KIND_DIGITAL, {LDI_KIND_FLOAT, LDI_KIND_ANALOG16, LDI_KIND_DIGITAL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted);
    StandIn::acceptedKind = c.accepted;
    StandIn::offered.clear();
    DriverSession session(&StandIn::Main);
    ASSERT_TRUE(session.AllocateWorkspace(64));
    ProbeOutcome outcome = ProbeGate(session, "04OST2");
    EXPECT_EQ(StandIn::offered, c.offered);
    ASSERT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.gate.kind, c.accepted);
    EXPECT_EQ(outcome.gate.address, "04OST2");
    EXPECT_EQ(outcome.gate.node, 4u);
    EXPECT_EQ(outcome.gate.type, static_cast<uint32_t>(LDI_TYPE_WORD));
    EXPECT_EQ(outcome.gate.param, 18u);
    EXPECT_EQ(outcome.gate.bit, 2);
    // In the later cases the earlier offers were refused and logged, yet an accepted probe keeps
    // none of those lines.
    EXPECT_TRUE(outcome.driverLines.empty());
  }
}

TEST(GateProbe, ARefusedGateKeepsTheDriversReasonsOnce) {
  // STRING is never offered, so each of the three offers is refused.
  StandIn::acceptedKind = LDI_KIND_STRING;  // never offered
  StandIn::offered.clear();
  DriverSession session(&StandIn::Main);
  ASSERT_TRUE(session.AllocateWorkspace(64));
  ProbeOutcome outcome = ProbeGate(session, "01XYZ");
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(StandIn::offered.size(), 3u);
  // The three identical refusal lines are kept only once.
  EXPECT_EQ(outcome.driverLines, std::vector<std::string>{"LDIYY> refused"});
  // A line the tool has no words for is shown as the driver wrote it.
  EXPECT_EQ(RefusalText(outcome), "01XYZ: the driver refuses it: LDIYY> refused");

  // Lines outside a probe are not kept.
  DriverLogLine(8, "LDIYY> later");
  // The outcome holds only what was logged during ProbeGate.
  EXPECT_EQ(outcome.driverLines.size(), 1u);
}

// The same driver line gives different reasons depending on the address's shape: 01SETX and 01XYZ
// both log Illegal GATE addr, yet one has too long a mnemonic and the other an unknown one.
TEST(GateProbe, ARefusalIsToldInPlainWordsFromTheDriversLine) {
  const struct {
    const char* address;
    const char* line;
    const char* reason;
  } cases[] = {
      {"01SETX", "LDIYY> Parse() Illegal GATE addr in '01SETX'",
       "not a gate: the parameter is three letters, as SET"},
      {"01XYZ", "LDIYY> Parse() Illegal GATE addr in '01XYZ'",
       "not a gate: XYZ is no parameter ('tcudv gates' lists them)"},
      {"AASET", "LDIYY> Parse() Illegal PLC addr in 'AASET'",
       "not a gate: it begins with the node, 01 to 99, as 01SET"},
      {"1SET", "LDIYY> Parse() Illegal GATE addr in '1SET'",
       "not a gate: it begins with the node, 01 to 99, as 01SET"},
      {"100SET", "LDIYY> Parse() Illegal GATE addr in '100SET'",
       "not a gate: the node is two digits, 01 to 99, as 01SET"},
      // The mnemonic is three characters, not three bytes of one.
      {"01SE\xC3\xA4", "LDIYY> Parse() Illegal GATE addr in '01SE\xC3\xA4'",
       "not a gate: SE\xC3\xA4 is no parameter ('tcudv gates' lists them)"},
      {"01OST7", "LDIYY> Parse() Illegal BitNumber in '01OST7'",
       "not a gate: OST takes one digit 0 to 3 after it, as 05OST3"},
      {"01SETPOINT", "LDIYY> Parse() Address string wrong length '01SETPO'",
       "not a gate: too long; a gate is a node 01 to 99 and a parameter, as 01SET or 05OST3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ProbeOutcome outcome;
    // Built by hand with no driver call, so the reason comes from the address and the kept lines
    // alone.
    outcome.gate.address = c.address;
    outcome.driverLines = {c.line};
    EXPECT_EQ(RefusalReason(outcome), c.reason);
  }
}

TEST(GateProbe, GateIoRecordCarriesWhatTheParserGave) {
  // The fields go in order: address, kind, node, type, param, bit.
  Gate gate{"05OST3", LDI_KIND_DIGITAL, 5, LDI_TYPE_WORD, 18, 3};
  ValueCell cell;
  LdiGateIo io = GateIoFor(gate, cell);
  // These are pointer comparisons: the record borrows the gate's address text and the cell's
  // bytes, so both must outlive io.
  EXPECT_EQ(io.label, gate.address.c_str());
  EXPECT_EQ(io.node, 5u);
  EXPECT_EQ(io.type, static_cast<uint32_t>(LDI_TYPE_WORD));
  EXPECT_EQ(io.param, 18u);
  EXPECT_EQ(io.bit, 3);
  EXPECT_EQ(io.aux, 0u);
  EXPECT_EQ(io.value, static_cast<void*>(cell.bytes));
}

}  // namespace
}  // namespace tcudv::host
