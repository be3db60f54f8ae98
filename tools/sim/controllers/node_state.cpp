/*
 * Simulates one controller: a table of values in thousandths, seeded per node, two control modes
 * and two latched alarms. AdvanceTo moves the kIdA value toward kIdB at the drift rate, while
 * ChangeValue, Control and Reset apply frames. Each change to a stored value re-runs UpdateAlarms,
 * which latches an alarm only when its condition begins. Value and OutputStatus work some results
 * out from the stored values on every call.
 */
#include "sim/controllers/node_state.h"

namespace tcudv::sim {
namespace {

constexpr int64_t kUnit = 1000;

// Plausible start values in thousandths; TMP, SET and the alarm limits differ
// per node so replies tell nodes apart. Every node starts cold, below its low
// alarm limit, so alarm 2 is latched.
struct StartRow {
  ValueId id;
  int64_t milli;
  bool plusNode;  // the node's number in whole units added
};

// Ids not listed start at 0. Example for node 7: kIdA starts at 20000 plus 7000, that is 27000,
// and kIdH at 50000 plus 7000.
constexpr StartRow kStartValues[] = {
    {kIdA, 20 * kUnit, true},   {kIdB, 100 * kUnit, true},  {kIdC, 50 * kUnit, false},
    {kIdD, 4 * kUnit, false},   {kIdE, 120 * kUnit, false}, {kIdF, 30 * kUnit, false},
    {kIdG, 200 * kUnit, true},  {kIdH, 50 * kUnit, true},   {kIdJ, -2500, false},
    {kIdK, 0, false},           {kIdL, 1 * kUnit, false},   {kIdM, 5 * kUnit, false},
    {kIdO, 125, false},         {kIdQ, 10 * kUnit, false},  {kIdX, 2500, false},
    {kIdY, 60 * kUnit, false},  {kIdZ, 15 * kUnit, false},  {kIdAA, 25300, false},
    {kIdBB, 75 * kUnit, false}, {kIdHC, 12500, false},
};

int64_t StartValue(ValueId id, int node) {
  for (const StartRow& row : kStartValues) {
    if (row.id == id) return row.milli + (row.plusNode ? node * kUnit : 0);
  }
  return 0;
}

}  // namespace

NodeState::NodeState(int node, int64_t driftMilliPerSecond)
    : node_(node), driftMilliPerSecond_(driftMilliPerSecond) {
  for (int i = 0; i < kValueIdCount; ++i) {
    const ValueId id = static_cast<ValueId>(i);
    values_[i] = StartValue(id, node);
    decimals_[i] = Info(id).defaultDecimals;
  }
  // The condition flags start false, so an alarm whose condition holds at the start latches at
  // once: node 7's kIdA of 27000 is at or below its kIdH of 57000, which latches alarm 2.
  UpdateAlarms();
}

int64_t NodeState::Value(ValueId id) const {
  switch (id) {
    case kIdI:
      // Worked out on each call, so it follows kIdA and kIdB without being stored.
      return values_[kIdA] - values_[kIdB];
    case kIdS:
      // A mode of 2 reads as 2000, that is 2 in whole units.
      return ctrMode_ * kUnit;
    case kIdU:
      return semMode_ * kUnit;
    default:
      return values_[id];
  }
}

std::array<bool, 4> NodeState::OutputStatus() const {
  std::array<bool, 4> digits{};
  digits[kOutput1] = values_[kIdA] < values_[kIdB];
  digits[kAlarm1] = alarm1_;
  digits[kAlarm2] = alarm2_;
  digits[kOutput2] = values_[kIdA] > values_[kIdB] + values_[kIdM];
  return digits;
}

bool NodeState::SetStartValue(ValueId id, int64_t milli) {
  if (id == kIdI || id == kIdS || id == kIdU || id == kIdW) return false;
  values_[id] = milli;
  UpdateAlarms();
  return true;
}

bool NodeState::ChangeValue(ValueId id, int64_t milli) {
  if (!Info(id).takesValue) return false;
  values_[id] = milli;
  UpdateAlarms();
  return true;
}

bool NodeState::Control(ValueId id, int mode) {
  if (!Info(id).takesControl || (mode != 1 && mode != 2)) return false;
  (id == kIdU ? semMode_ : ctrMode_) = mode;
  return true;
}

bool NodeState::Reset(ValueId id) {
  if (id == kIdG) {
    alarm1_ = false;
  } else if (id == kIdH) {
    alarm2_ = false;
  } else {
    return false;
  }
  return true;
}

void NodeState::AdvanceTo(int64_t nowMs) {
  // A repeated or earlier time changes nothing, so nothing moves twice for the same interval.
  if (nowMs <= lastMs_) return;
  // Drift per second times milliseconds gives millionths, and the remainder below 1000 is kept, so
  // slow drifts still move. Example: 500 over 3 ms makes 1500, a step of 1 with 500 kept.
  driftCarry_ += driftMilliPerSecond_ * (nowMs - lastMs_);
  lastMs_ = nowMs;
  const int64_t step = driftCarry_ / 1000;
  driftCarry_ %= 1000;
  int64_t& process = values_[kIdA];
  const int64_t target = values_[kIdB];
  // Clamped at kIdB so the value never passes it; equal values stay put.
  if (process < target) {
    process = process + step < target ? process + step : target;
  } else if (process > target) {
    process = process - step > target ? process - step : target;
  }
  UpdateAlarms();
}

// Alarms latch when their condition begins and stay until reset, so a reset holds until the
// process crosses the limit again.
void NodeState::UpdateAlarms() {
  const bool high = values_[kIdA] >= values_[kIdG];
  const bool low = values_[kIdA] <= values_[kIdH];
  // Only the start of a condition latches: after a Reset while kIdA stays at or above kIdG, alarm
  // 1 stays clear until kIdA drops below kIdG and reaches it again.
  if (high && !alarm1Condition_) alarm1_ = true;
  if (low && !alarm2Condition_) alarm2_ = true;
  alarm1Condition_ = high;
  alarm2Condition_ = low;
}

}  // namespace tcudv::sim
