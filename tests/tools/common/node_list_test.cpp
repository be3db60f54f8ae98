// Node lists as both tools take them, and which item a fault lies in.
#include "common/node_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace tcudv::common {
namespace {

TEST(NodeList, RangesAndSinglesBecomeSortedUniqueNodes) {
  using Fault = NodeList::Fault;
  struct Case {
    const char* text;
    std::vector<unsigned> nodes;
    Fault fault;
    const char* item;
  };
  // Valid nodes run from 1 to 99, and leading zeros are accepted, so "07" is 7. The result is
  // sorted and deduplicated: "9,1-2,2" gives 1, 2, 9. Any fault leaves nodes empty. item names the
  // offending comma-separated piece and is empty when that piece is itself empty, as in "1," or
  // "1,,2". "3-1" is kBackwards, but "5-0" is kMalformed because its 0 is out of range.
  const Case cases[] = {
      {"1-3", {1, 2, 3}, Fault::kNone, ""},
      {"7", {7}, Fault::kNone, ""},
      {"9,1-2,2", {1, 2, 9}, Fault::kNone, ""},
      {"99", {99}, Fault::kNone, ""},
      {"07", {7}, Fault::kNone, ""},
      {"0", {}, Fault::kMalformed, "0"},
      {"100", {}, Fault::kMalformed, "100"},
      {"1-100", {}, Fault::kMalformed, "1-100"},
      {"3-1", {}, Fault::kBackwards, "3-1"},
      {"1,9-2", {}, Fault::kBackwards, "9-2"},
      {"5-0", {}, Fault::kMalformed, "5-0"},
      {"1,", {}, Fault::kMalformed, ""},
      {",1", {}, Fault::kMalformed, ""},
      {"1,,2", {}, Fault::kMalformed, ""},
      {"1--3", {}, Fault::kMalformed, "1--3"},
      {"1-2-3", {}, Fault::kMalformed, "1-2-3"},
      {"-3", {}, Fault::kMalformed, "-3"},
      {"+3", {}, Fault::kMalformed, "+3"},
      {"2,a", {}, Fault::kMalformed, "a"},
      {"", {}, Fault::kMalformed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const NodeList list = ParseNodeList(c.text);
    EXPECT_EQ(list.nodes, c.nodes);
    EXPECT_EQ(list.fault, c.fault);
    EXPECT_EQ(list.item, c.item);
  }
}

TEST(NodeList, AllNodesAreOneToNinetyNine) {
  // AllNodes holds every node from kFirstNode to kLastNode, 99 in all.
  const std::vector<unsigned> all = AllNodes();
  ASSERT_EQ(all.size(), 99u);
  EXPECT_EQ(all.front(), kFirstNode);
  EXPECT_EQ(all.back(), kLastNode);
}

}  // namespace
}  // namespace tcudv::common
