// Why a read or a write did not succeed, in plain words, from the lines the
// driver logged during that one call.
#ifndef TCUDV_HOST_CALL_REASONS_H
#define TCUDV_HOST_CALL_REASONS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcudv::host {

// result is the call's result (1 or 2), lines what the driver logged during
// it, mnemonic the gate's parameter.
std::string ReadReason(int32_t result, const std::vector<std::string>& lines, uint32_t node,
                       std::string_view mnemonic);

// Whether the lines tell of the port itself failing (a frame it would not
// send), not of a node that does not answer.
bool PortFailed(const std::vector<std::string>& lines);

// Whether the call was refused before anything went on the line.
bool NothingSent(const std::vector<std::string>& lines);

// When the driver heard replies after their time-out during a read: before the
// read's first frame (they answer an earlier call's frames), or after a frame
// of the read went out and got no reply it could use (they may be its own).
// Exact for a read of TMP, as a scan's, whose every failed attempt is logged;
// another parameter's first attempt logs nothing when the node test follows.
struct LateLines {
  bool beforeFirstFrame = false;
  bool afterAFrame = false;
};
LateLines WhenLateLinesCame(const std::vector<std::string>& lines);

// digits is what the gate's value text may hold: 4, or 1 for a control gate.
std::string WriteReason(int32_t result, const std::vector<std::string>& lines, unsigned digits);

}  // namespace tcudv::host

#endif
