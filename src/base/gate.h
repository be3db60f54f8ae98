// What a gate may name: the node range, the whole word or one of its decimal digits.
#ifndef TCUDVNT_GATE_H
#define TCUDVNT_GATE_H

#include <cstdint>

#include "base/limits.h"

namespace tcudv {

inline constexpr uint32_t kFirstNode = 1;
inline constexpr uint32_t kLastNode = kNodeRows - 1;

// A word gate's bit: the whole word, or the decimal digit that many places from the right.
inline constexpr int32_t kWholeWord = -1;
inline constexpr int32_t kLastDigit = 3;

constexpr bool IsNode(uint32_t node) {
  return node >= kFirstNode && node <= kLastNode;
}

// 10 to the power `position`, wrapping at 32 bits.
constexpr uint32_t DigitPlace(uint32_t position) {
  uint32_t place = 1;
  for (uint32_t i = 0; i < position; ++i) place *= 10;
  return place;
}

// The digit `position` places from the right: word mod 10^(p+1) div 10^p.
constexpr uint32_t DigitOf(uint32_t word, uint32_t position) {
  return word % DigitPlace(position + 1) / DigitPlace(position);
}

// The word with the digit at `position` replaced by `digit`.
constexpr uint32_t WithDigit(uint32_t word, uint32_t position, uint32_t digit) {
  const uint32_t place = DigitPlace(position);
  return word - DigitOf(word, position) * place + digit * place;
}

static_assert(DigitOf(4321, 0) == 1 && DigitOf(4321, 3) == 4 && DigitOf(4321, 2) == 3);
static_assert(WithDigit(4321, 1, 7) == 4371 && WithDigit(65535, 3, 0) == 60535);

}  // namespace tcudv

#endif
