/*
 * DecodeFrame splits one frame of the form N, a two-digit node, a command letter, an id and an
 * optional value, ended by "*", into a ReceivedItem, or marks it malformed with a short reason.
 * FrameParser takes a byte stream fed in pieces and cuts it into frames, malformed frames and
 * noise; FlushNoise gives out the bytes it still holds once the feeding is done. The tests check
 * decoding case by case, cutting of mixed streams, splits at every byte, and the bounded noise
 * pieces.
 */
#include "sim/protocol/frame_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tcudv::sim {
namespace {

struct DecodeCase {
  const char* frame;
  // For a malformed case only the reason is checked; its node, command, id and value fields are
  // not used.
  const char* reason;  // empty for a well-formed frame
  int node;
  char command;
  ValueId id;
  const char* value;
};

class SimFrameDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(SimFrameDecode, SplitsNodeCommandIdAndValue) {
  const DecodeCase& c = GetParam();
  const ReceivedItem item = DecodeFrame(c.frame);
  // The raw bytes are checked to be the whole frame in both branches, for malformed frames too.
  EXPECT_EQ(item.raw, c.frame);
  if (std::string(c.reason).empty()) {
    ASSERT_EQ(item.kind, Received::kFrame) << item.reason;
    EXPECT_EQ(item.node, c.node);
    EXPECT_EQ(item.command, c.command);
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.value, c.value);
  } else {
    EXPECT_EQ(item.kind, Received::kMalformed);
    EXPECT_EQ(item.reason, c.reason);
  }
}

// Nodes run from 01 to 99, so 00, a letter or a space is a bad node; the command is one of T, R, V
// and C, in uppercase only. For T and R the id runs to the "*", so "TA1" and "RG1" are unknown ids
// rather than an id with a value. For V and C the id ends at the first digit, sign or point; the
// value is not checked past that, so "1A" is accepted. A frame with nothing after the command is
// too short, and a V or C with no value has no value.
INSTANTIATE_TEST_SUITE_P(
    Frames, SimFrameDecode,
    testing::Values(
        DecodeCase{"N01TA*", "", 1, 'T', kIdA, ""}, DecodeCase{"N99TA*", "", 99, 'T', kIdA, ""},
        // Ids that are prefixes of others: for T and R the id runs to the "*".
        DecodeCase{"N05TB*", "", 5, 'T', kIdB, ""}, DecodeCase{"N05TBB*", "", 5, 'T', kIdBB, ""},
        DecodeCase{"N12TH*", "", 12, 'T', kIdH, ""}, DecodeCase{"N12THC*", "", 12, 'T', kIdHC, ""},
        DecodeCase{"N07TAA*", "", 7, 'T', kIdAA, ""}, DecodeCase{"N07RG*", "", 7, 'R', kIdG, ""},
        DecodeCase{"N07RH*", "", 7, 'R', kIdH, ""},
        // For V and C the value starts at the first digit, sign or point.
        DecodeCase{"N01VB0150*", "", 1, 'V', kIdB, "0150"},
        DecodeCase{"N01VBB0150*", "", 1, 'V', kIdBB, "0150"},
        DecodeCase{"N01VH-0020*", "", 1, 'V', kIdH, "-0020"},
        DecodeCase{"N01VHC+12*", "", 1, 'V', kIdHC, "+12"},
        DecodeCase{"N01VAA050.5*", "", 1, 'V', kIdAA, "050.5"},
        DecodeCase{"N01VC.5*", "", 1, 'V', kIdC, ".5"},
        DecodeCase{"N01VB-012.4*", "", 1, 'V', kIdB, "-012.4"},
        DecodeCase{"N01VB1A*", "", 1, 'V', kIdB, "1A"},
        DecodeCase{"N03CS1*", "", 3, 'C', kIdS, "1"}, DecodeCase{"N03CU2*", "", 3, 'C', kIdU, "2"},
        DecodeCase{"N00TA*", "bad-node", 0, 0, kIdA, ""},
        DecodeCase{"N1ATA*", "bad-node", 0, 0, kIdA, ""},
        DecodeCase{"N 1TA*", "bad-node", 0, 0, kIdA, ""},
        DecodeCase{"N01XA*", "bad-command", 0, 0, kIdA, ""},
        DecodeCase{"N01ta*", "bad-command", 0, 0, kIdA, ""},
        DecodeCase{"N01T*", "too-short", 0, 0, kIdA, ""},
        DecodeCase{"N01TA1*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01TAB*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01TN*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01RG1*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01V0150*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01VXY5*", "unknown-id", 0, 0, kIdA, ""},
        DecodeCase{"N01VB*", "no-value", 0, 0, kIdA, ""},
        DecodeCase{"N01CS*", "no-value", 0, 0, kIdA, ""}));

struct StreamCase {
  const char* name;
  std::string bytes;
  // The items are the kind and raw bytes of each item, in the order the parser gave them.
  std::vector<std::pair<Received, std::string>> items;  // kind and raw bytes, in order
};

// All pieces go through one parser into one list, and FlushNoise comes last so that noise still
// held at the end is not lost.
std::vector<std::pair<Received, std::string>> Collect(FrameParser& parser,
                                                      const std::vector<std::string>& pieces) {
  std::vector<ReceivedItem> items;
  for (const std::string& piece : pieces) parser.Feed(piece, items);
  parser.FlushNoise(items);
  std::vector<std::pair<Received, std::string>> out;
  for (const ReceivedItem& item : items) out.emplace_back(item.kind, item.raw);
  return out;
}

TEST(SimFrameStream, CutsBackToBackFramesAndResynchronises) {
  const std::string tooLong = "N01VB" + std::string(30, '1');
  // Noise before and between frames is given out as its own item, and so is a "*" that ends no
  // frame. An "N" inside a frame ends that frame as malformed and starts a new one. A frame with
  // no end is cut at kMaxFrameLength: here 5 plus 30 bytes gives 32 malformed bytes, and the other
  // 3 ones with the "*" become noise. A complete malformed frame leaves its neighbours untouched.
  const std::vector<StreamCase> cases = {
      {"back to back",
       "N01TA*N02TBB*N03VB0150*",
       {{Received::kFrame, "N01TA*"},
        {Received::kFrame, "N02TBB*"},
        {Received::kFrame, "N03VB0150*"}}},
      {"garbage around frames",
       "\r\nxx N01TA*zz*N02TB*",
       {{Received::kNoise, "\r\nxx "},
        {Received::kFrame, "N01TA*"},
        {Received::kNoise, "zz*"},
        {Received::kFrame, "N02TB*"}}},
      {"an N breaks off a frame",
       "N01TN02TA*",
       {{Received::kMalformed, "N01T"}, {Received::kFrame, "N02TA*"}}},
      {"a frame without end is cut at 32 bytes",
       tooLong + "*N01TA*",
       {{Received::kMalformed, tooLong.substr(0, kMaxFrameLength)},
        {Received::kNoise, tooLong.substr(kMaxFrameLength) + "*"},
        {Received::kFrame, "N01TA*"}}},
      {"a malformed frame between good ones",
       "N01TA*N00TA*N01TB*",
       {{Received::kFrame, "N01TA*"},
        {Received::kMalformed, "N00TA*"},
        {Received::kFrame, "N01TB*"}}},
  };
  for (const StreamCase& c : cases) {
    FrameParser parser;
    EXPECT_EQ(Collect(parser, {c.bytes}), c.items) << c.name;
  }
}

TEST(SimFrameStream, AFrameSplitAtAnyByteIsTheSameFrame) {
  const std::string stream = "N01VB0150*N12THC*";
  // Every cut from 0 to the full length is tried, including an empty first or last piece, and each
  // must give the same two frames.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameParser parser;
    const auto items = Collect(parser, {stream.substr(0, cut), stream.substr(cut)});
    const std::vector<std::pair<Received, std::string>> expected = {
        {Received::kFrame, "N01VB0150*"}, {Received::kFrame, "N12THC*"}};
    EXPECT_EQ(items, expected) << "cut at " << cut;
  }
}

// 200 bytes of noise must come out as noise items each no longer than kMaxNoiseLength, which
// joined give the noise back byte for byte, followed by the frame.
TEST(SimFrameStream, LongNoiseComesInBoundedPiecesAndNothingIsLost) {
  const std::string noise(200, 'x');
  FrameParser parser;
  const auto items = Collect(parser, {noise + "N01TA*"});
  std::string joined;
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    EXPECT_EQ(items[i].first, Received::kNoise);
    EXPECT_LE(items[i].second.size(), kMaxNoiseLength);
    joined += items[i].second;
  }
  EXPECT_EQ(joined, noise);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), std::make_pair(Received::kFrame, std::string("N01TA*")));
}

}  // namespace
}  // namespace tcudv::sim
