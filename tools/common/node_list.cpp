/*
 * Parses comma-separated node numbers and ranges into an ascending list without repeats, stopping
 * at the first faulty item. AllNodes gives every node from kFirstNode to kLastNode.
 */
#include "common/node_list.h"

#include <algorithm>
#include <optional>

#include "common/numbers.h"

namespace tcudv::common {
namespace {

std::optional<unsigned> ParseNode(std::string_view text) {
  // ParseUnsigned turns away anything above kLastNode, overflow included; node 0 is turned away
  // here.
  const std::optional<uint64_t> node = ParseUnsigned(text, kLastNode);
  if (!node || *node < kFirstNode) return std::nullopt;
  return static_cast<unsigned>(*node);
}

}  // namespace

NodeList ParseNodeList(std::string_view text) {
  NodeList list;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // Only the first dash splits a range, so in "1-2-3" the "2-3" fails ParseNode. An empty item,
    // as in "1,,2", is malformed too.
    const size_t dash = item.find('-');
    const std::optional<unsigned> first = ParseNode(item.substr(0, dash));
    const std::optional<unsigned> last =
        dash == std::string_view::npos ? first : ParseNode(item.substr(dash + 1));
    // A missing number counts before order: "5-" is malformed and "9-3" is backwards. Either way,
    // the nodes gathered so far are dropped.
    if (!first || !last || *first > *last) {
      list.fault = !first || !last ? NodeList::Fault::kMalformed : NodeList::Fault::kBackwards;
      list.item = item;
      list.nodes.clear();
      return list;
    }
    for (unsigned node = *first; node <= *last; ++node) list.nodes.push_back(node);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Overlapping items are merged here: "1-3,2" gathers 1, 2, 3, 2 and ends as 1, 2, 3.
  std::sort(list.nodes.begin(), list.nodes.end());
  list.nodes.erase(std::unique(list.nodes.begin(), list.nodes.end()), list.nodes.end());
  return list;
}

std::vector<unsigned> AllNodes() {
  std::vector<unsigned> nodes;
  for (unsigned node = kFirstNode; node <= kLastNode; ++node) nodes.push_back(node);
  return nodes;
}

}  // namespace tcudv::common
