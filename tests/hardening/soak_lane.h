// One lane of the soak: a driver instance and a simulator of its own on a
// pseudo-terminal, a seeded run of reads, writes and bit writes taken from the
// run's shared count, each checked against what the simulator holds.
#ifndef TCUDVNT_TESTS_SOAK_LANE_H
#define TCUDVNT_TESTS_SOAK_LANE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tcudv::test {

// What the lanes share: the run's transactions, taken one at a time.
struct SharedCount {
  unsigned transactions = 0;
  std::atomic<unsigned> taken{0};
  std::atomic<bool> stop{false};  // a lane failed: the others end too
};

struct LaneSettings {
  unsigned index = 0;
  unsigned kind = 0;  // below LaneKindCount()
  uint64_t seed = 0;
  std::string simulator;  // path of tcudv-sim
  SharedCount* shared = nullptr;
};

enum class Verdict {
  kPassed,
  kLineMismatch,  // frames or results the rules do not give: a stalled machine may cause them
  kWrongValue,    // a value, or a thing no timing explains: the driver's fault
};

struct LaneReport {
  std::string kind;
  Verdict verdict = Verdict::kPassed;
  unsigned done = 0;
  double seconds = 0;
  std::string failure;                   // what went wrong, with the records that show it
  std::vector<std::string> allowed;      // the first wrong values the guarantee allows, told
  std::map<std::string, unsigned> seen;  // transactions, results, faults met
};

LaneReport RunLane(const LaneSettings& settings);

// The kinds of line a lane may have: usual, late, echo, slow, slower, stray.
unsigned LaneKindCount();
const char* LaneKindName(unsigned kind);

}  // namespace tcudv::test

#endif
