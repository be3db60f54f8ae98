/*
 * Parses node lists such as "1-3,7" into sorted, distinct node numbers, giving a reason when one
 * is refused. AllNodes lists every node from kFirstNode to kLastNode.
 */
#include "node_list.h"

#include <algorithm>
#include <cstdint>

#include "numbers.h"

namespace tcudv::host {
namespace {

std::optional<unsigned> ParseNode(std::string_view text) {
  // A leading sign is refused, so "-" is taken only as the range dash.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  std::optional<int64_t> node = ParseInteger(text, kFirstNode, kLastNode);
  if (!node) return std::nullopt;
  return static_cast<unsigned>(*node);
}

}  // namespace

// Each comma-separated item is a node or a range. An empty item, such as the one after a trailing
// comma, fails as a node.
std::optional<std::vector<unsigned>> ParseNodeList(std::string_view text, std::string& problem) {
  std::vector<unsigned> nodes;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const size_t dash = item.find('-');
    std::optional<unsigned> first = ParseNode(item.substr(0, dash));
    std::optional<unsigned> last =
        dash == std::string_view::npos ? first : ParseNode(item.substr(dash + 1));
    if (!first || !last) {
      problem = "nodes are 1 to 99, as 1-20 or 1-3,7";
      return std::nullopt;
    }
    // "20-1" is refused with "did you mean 1-20?", the two halves swapped.
    if (*first > *last) {
      const std::string range(item);
      problem = "the range " + range + " runs backwards; did you mean " +
                std::string(item.substr(dash + 1)) + "-" + std::string(item.substr(0, dash)) + "?";
      return std::nullopt;
    }
    for (unsigned node = *first; node <= *last; ++node) nodes.push_back(node);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Overlapping items collapse: "1-3,2" gives 1, 2 and 3 once each.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

// The same parse with the reason thrown away.
std::optional<std::vector<unsigned>> ParseNodeList(std::string_view text) {
  std::string problem;
  return ParseNodeList(text, problem);
}

std::vector<unsigned> AllNodes() {
  std::vector<unsigned> nodes;
  for (unsigned node = kFirstNode; node <= kLastNode; ++node) nodes.push_back(node);
  return nodes;
}

}  // namespace tcudv::host
