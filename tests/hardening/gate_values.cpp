/*
 * Works out what the driver should produce for a gate, for tests to compare against. CellFromReply
 * turns a simulator reply into cell bytes through strtof or strtod. WriteFrameOf derives the
 * expected write frame from a gate's cell: ValueText renders the number, and for a single-digit
 * write it uses the true word text that GateTruth keeps. GateTruth stores the last whole reply to
 * each read frame and drops a node's replies once a frame to that node is applied.
 */
#include "gate_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/parameter_table.h"

namespace tcudv::test {
namespace {

// Word gates keep their 16-bit value little-endian in cell bytes 2 and 3; bytes 0 and 1 are not
// touched.
uint16_t CellWord(const uint8_t* cell) {
  return static_cast<uint16_t>(cell[2] | cell[3] << 8);
}

void StoreWord(uint8_t* cell, uint16_t word) {
  cell[2] = static_cast<uint8_t>(word);
  cell[3] = static_cast<uint8_t>(word >> 8);
}

// 10 to the n; n of 0 or below gives 1.
uint32_t Power10(int n) {
  uint32_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// The frame's node, from its two digits.
int NodeOf(const std::string& frame) {
  // A frame reads "N" then two node digits, so "N01TB*" gives 1; a frame of 3 bytes or fewer gives
  // -1.
  return frame.size() > 3 ? std::atoi(frame.substr(1, 2).c_str()) : -1;
}

// Replies that carry the node's value as it is: whole, if late or beside a stray line.
bool WholeReply(const SimEvent& event) {
  return event.outcome == "reply" &&
         (event.fault == "none" || event.fault == "delay" || event.fault == "stray");
}

}  // namespace

std::string ReadFrameOf(uint32_t node, uint32_t param) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "N%02uT%s*", static_cast<unsigned>(node),
                kParameters[param].valueId);
  return frame;
}

std::string TestFrameOf(uint32_t node) {
  return ReadFrameOf(node, kParamTmp);
}

void CellFromReply(ModelGate& gate, const std::string& text) {
  if (gate.type == 'L') {
    const float value = std::strtof(text.c_str(), nullptr);
    std::memcpy(gate.cell, &value, sizeof value);
    return;
  }
  const double value = std::strtod(text.c_str(), nullptr);
  // The magnitude is truncated toward zero and then negated in 32 bits: -3.7 gives 3, then
  // 0xFFFFFFFD, and the low 16 bits 0xFFFD are stored.
  uint32_t word = static_cast<uint32_t>(std::trunc(std::fabs(value)));
  if (value < 0) word = 0u - word;
  // A bit gate keeps only the decimal digit at position bit: bit 1 of 1234 is 1234 % 100 / 10 = 3.
  if (gate.bit >= 0) word = word % Power10(gate.bit + 1) / Power10(gate.bit);
  StoreWord(gate.cell, static_cast<uint16_t>(word));
}

bool ValueText(float value, unsigned baseWidth, unsigned resolution, std::string& text) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // True for any value with the sign bit set except -0.0, whose bits equal 0x80000000 exactly.
  const bool belowZero = bits > 0x80000000u;
  const int decimals = static_cast<int>(resolution);
  const int width = static_cast<int>(baseWidth) + (belowZero ? 1 : 0) + (decimals != 0 ? 1 : 0);
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::trunc(static_cast<double>(value) * scale + (value < 0 ? -0.5 : 0.5));
  const bool negative = rounded < 0;
  const uint64_t magnitude = static_cast<uint64_t>(std::fabs(rounded));
  const uint64_t integer = magnitude / static_cast<uint64_t>(scale);
  const uint64_t fraction = magnitude % static_cast<uint64_t>(scale);
  // Example: 1.5, base width 4, resolution 1 gives width 5, rounded 15, integer 1, fraction 5,
  // left 3 and needed 1, so the text is "001.5".
  const int left = width - (decimals != 0 ? 1 : 0) - (negative ? 1 : 0) - decimals;
  const int needed = static_cast<int>(std::to_string(magnitude).size()) - decimals;
  if (left < 0 || left < needed) return false;
  // With no integer digits allowed, a zero integer writes none: -0.5 at base width 1 and
  // resolution 1 gives "-.5".
  std::string integerDigits = integer == 0 && left == 0 ? "" : std::to_string(integer);
  integerDigits.insert(0, static_cast<size_t>(left) - integerDigits.size(), '0');
  text = (negative ? "-" : "") + integerDigits;
  if (decimals != 0) {
    std::string fractionDigits = std::to_string(fraction);
    fractionDigits.insert(0, static_cast<size_t>(decimals) - fractionDigits.size(), '0');
    text += "." + fractionDigits;
  }
  return true;
}

std::optional<std::string> WriteFrameOf(const ModelGate& gate, unsigned resolution,
                                        const std::string* word) {
  const ParamFlags flags = kParameters[gate.param].flags;
  if (!IsWritable(gate.param)) return std::nullopt;
  char head[16];
  std::snprintf(head, sizeof head, "N%02u", static_cast<unsigned>(gate.node));
  // A reset frame carries no value, whatever the cell holds.
  if (flags.Has(PF_RESET)) return std::string(head) + "R" + kParameters[gate.param].valueId + "*";

  float value = 0;
  if (gate.type == 'L') {
    std::memcpy(&value, gate.cell, sizeof value);
  } else if (gate.type == 'W' && gate.bit == -1) {
    value = static_cast<int16_t>(CellWord(gate.cell));
  } else if (gate.type == 'W') {
    const uint16_t digit = CellWord(gate.cell);
    if (digit > 9 || word == nullptr) return std::nullopt;
    ModelGate read = gate;
    read.bit = -1;
    CellFromReply(read, *word);
    const uint32_t whole = CellWord(read.cell);
    const uint32_t place = Power10(gate.bit);
    const uint32_t old = whole % Power10(gate.bit + 1) / place;
    // Replaces one digit: for whole 1234, bit 1 and digit 7, place is 10 and old is 3, giving 1234
    // - 30 + 70 = 1274.
    value = static_cast<float>(whole - old * place + digit * place);
  } else {
    return std::nullopt;
  }
  const bool control = flags.Has(PF_CONTROL);
  // A control frame is expected only for a cell word of 1 or 2, rendered at base width 1.
  if (control && CellWord(gate.cell) != 1 && CellWord(gate.cell) != 2) return std::nullopt;
  std::string text;
  if (!ValueText(value, control ? 1 : 4, resolution, text)) return std::nullopt;
  return std::string(head) + (control ? "C" : "V") + kParameters[gate.param].valueId + text + "*";
}

void GateTruth::Take(const SimEvent& event) {
  if (event.outcome == "applied") {
    const int node = NodeOf(event.frame);
    for (auto it = replies.begin(); it != replies.end();) {
      // An applied frame changes its node, so every reply kept for that node is dropped; erase
      // returns the next iterator, which keeps the loop valid.
      it = NodeOf(it->first) == node ? replies.erase(it) : std::next(it);
    }
  } else if (WholeReply(event)) {
    // A later whole reply to the same frame replaces the earlier one.
    replies[event.frame] = event.reply;
  }
}

const std::string* GateTruth::ReplyTo(const std::string& frame) const {
  const auto found = replies.find(frame);
  // The pointer lasts until Take replaces or erases that entry.
  return found == replies.end() ? nullptr : &found->second;
}

}  // namespace tcudv::test
