// What a gate truly holds, and what the driver must send for a write: the
// simulator's own replies are the truth, read back by the C library (in the C
// locale), not by a second copy of the driver's reply grammar.
#ifndef TCUDVNT_TESTS_GATE_VALUES_H
#define TCUDVNT_TESTS_GATE_VALUES_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "sim_events.h"

namespace tcudv::test {

struct ModelGate {
  uint32_t node = 0;
  uint32_t type = 0;  // 'L', 'W' or 'B'
  uint32_t param = 0;
  int32_t bit = -1;
  uint8_t cell[4] = {};
};

// "N01TB*": the gate's read frame; the node test's is its node's TMP frame.
std::string ReadFrameOf(uint32_t node, uint32_t param);
std::string TestFrameOf(uint32_t node);

// The cell the driver must hand over for a reply text of the gate's frame.
void CellFromReply(ModelGate& gate, const std::string& text);

// The frame a write must send for the gate's cell, or no frame where the
// write is refused before the line. A bit write needs the true text of the
// word it reads (`word`); without one it has no frame to expect.
std::optional<std::string> WriteFrameOf(const ModelGate& gate, unsigned resolution,
                                        const std::string* word);

// The value text of a change-value (base width 4) or control (1) frame: one
// more character for a value below zero and one for a point; the value
// rounded half away from zero at `resolution` decimals. False when it does not fit.
bool ValueText(float value, unsigned baseWidth, unsigned resolution, std::string& text);

// What every read frame of one simulator answers now, from its records in
// order: the text of the last whole reply to that frame since its node last
// changed. The simulator runs without drift, so a node changes only where a
// record says a frame was applied.
class GateTruth {
 public:
  void Take(const SimEvent& event);
  // Null when no reply since the node's last change says what the frame answers.
  const std::string* ReplyTo(const std::string& frame) const;

 private:
  std::map<std::string, std::string> replies;  // by read frame
};

}  // namespace tcudv::test

#endif
