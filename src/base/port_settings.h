// The port-settings word: which of its 16 bits select what when a port is opened.
#ifndef TCUDVNT_PORT_SETTINGS_H
#define TCUDVNT_PORT_SETTINGS_H

#include <cstdint>

namespace tcudv {

// Three groups; in each the first name present in the word decides, and a
// group with none of its names leaves its lines as the port had them.
// DTR: raised while the port is open (either of the two bits), or handshake.
inline constexpr uint16_t PS_DTR_ENABLE = 0x0101;
inline constexpr uint16_t PS_DTR_HANDSHAKE = 0x8000;
// RTS: raised and left to the program (either of the two bits), handshake, or toggle.
inline constexpr uint16_t PS_RTS_ENABLE = 0x0202;
inline constexpr uint16_t PS_RTS_HANDSHAKE = 0x1000;
inline constexpr uint16_t PS_RTS_TOGGLE = 0x2000;
// Handshake: output held by CTS, by DSR, or input taken only while DSR is up.
inline constexpr uint16_t PS_CTS_FLOW = 0x0010;
inline constexpr uint16_t PS_DSR_FLOW = 0x0020;
inline constexpr uint16_t PS_DSR_SENSITIVITY = 0x4000;
// Bits that select nothing: they only make the word non-zero, so that the port is configured.
inline constexpr uint16_t PS_SELECTS_NOTHING = 0x0CCC;

// Each bit named once: the names are disjoint (their sum is their union) and cover the word.
static_assert(PS_DTR_ENABLE + PS_DTR_HANDSHAKE + PS_RTS_ENABLE + PS_RTS_HANDSHAKE + PS_RTS_TOGGLE +
                  PS_CTS_FLOW + PS_DSR_FLOW + PS_DSR_SENSITIVITY + PS_SELECTS_NOTHING ==
              0xFFFF);
static_assert((PS_DTR_ENABLE | PS_DTR_HANDSHAKE | PS_RTS_ENABLE | PS_RTS_HANDSHAKE | PS_RTS_TOGGLE |
               PS_CTS_FLOW | PS_DSR_FLOW | PS_DSR_SENSITIVITY | PS_SELECTS_NOTHING) == 0xFFFF);

}  // namespace tcudv

#endif
