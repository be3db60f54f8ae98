/*
 * Splits the received bytes into frames and decodes them. Feed keeps a partial frame from its "N"
 * across calls, passes each frame to DecodeFrame at its "*", and gathers bytes outside frames as
 * noise. An "N" always starts a new frame and reports any unfinished one as interrupted.
 * DecodeFrame checks length and ends, then node, command and id in that order, and returns a
 * kMalformed item with the first reason that fails.
 */
#include "sim/protocol/frame_parser.h"

namespace tcudv::sim {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where a value text may begin after the id of a V or C frame.
bool StartsValue(char c) {
  return IsDigit(c) || c == '-' || c == '+' || c == '.';
}

ReceivedItem Malformed(std::string_view raw, const char* reason) {
  ReceivedItem item;
  item.kind = Received::kMalformed;
  item.raw = raw;
  item.reason = reason;
  return item;
}

}  // namespace

ReceivedItem DecodeFrame(std::string_view frame) {
  // "N", two digits, command, id, "*" at the least.
  if (frame.size() < 6 || frame.front() != 'N' || frame.back() != '*') {
    // Under 6 bytes reports too-short even when the first and last bytes are right.
    return Malformed(frame, frame.size() < 6 ? "too-short" : "bad-frame");
  }
  if (!IsDigit(frame[1]) || !IsDigit(frame[2])) return Malformed(frame, "bad-node");
  // Two decimal digits, so "N07" gives node 7; "N00" is refused below.
  const int node = (frame[1] - '0') * 10 + (frame[2] - '0');
  if (node == 0) return Malformed(frame, "bad-node");
  const char command = frame[3];
  if (command != 'T' && command != 'V' && command != 'C' && command != 'R') {
    return Malformed(frame, "bad-command");
  }
  // The body lies between the command and the "*". A frame of n bytes gives bytes 4 through n-2,
  // so a 7-byte frame has a 2-byte body.
  const std::string_view body = frame.substr(4, frame.size() - 5);
  std::string_view idText = body;
  std::string_view value;
  if (command == 'V' || command == 'C') {
    size_t start = 0;
    while (start < body.size() && !StartsValue(body[start])) ++start;
    idText = body.substr(0, start);
    value = body.substr(start);
    if (value.empty()) return Malformed(frame, "no-value");
  }
  const std::optional<ValueId> id = FindValueId(idText);
  if (!id) return Malformed(frame, "unknown-id");
  ReceivedItem item;
  item.kind = Received::kFrame;
  item.raw = frame;
  item.node = node;
  item.command = command;
  item.id = *id;
  item.value = value;
  return item;
}

void FrameParser::Feed(std::string_view bytes, std::vector<ReceivedItem>& out) {
  for (const char c : bytes) {
    if (c == 'N') {
      // Nothing in a frame but its start is an "N": a new one means the old one broke off.
      if (!frame_.empty()) out.push_back(Malformed(frame_, "interrupted"));
      // Earlier noise is flushed before the new frame, so items in `out` follow the order of the
      // stream.
      FlushNoise(out);
      frame_.assign(1, c);
      continue;
    }
    if (frame_.empty()) {
      noise_ += c;
      // Long noise is reported in pieces of kMaxNoiseLength bytes.
      if (noise_.size() >= kMaxNoiseLength) FlushNoise(out);
      continue;
    }
    frame_ += c;
    if (c == '*') {
      out.push_back(DecodeFrame(frame_));
      frame_.clear();
    } else if (frame_.size() >= kMaxFrameLength) {
      out.push_back(Malformed(frame_, "too-long"));
      frame_.clear();
    }
  }
}

void FrameParser::FlushNoise(std::vector<ReceivedItem>& out) {
  if (noise_.empty()) return;
  ReceivedItem item;
  item.kind = Received::kNoise;
  item.raw = std::move(noise_);
  // Cleared explicitly because a moved-from string's contents are unspecified.
  noise_.clear();
  out.push_back(std::move(item));
}

}  // namespace tcudv::sim
