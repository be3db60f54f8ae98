/*
 * Wraps the shared node list parser for the simulator's options, turning its fault into an error
 * text that quotes the bad item.
 */
#include "sim/cli/node_list.h"

#include "common/node_list.h"

namespace tcudv::sim {

std::set<int> ParseNodeList(std::string_view text, std::string& error) {
  error.clear();
  if (text.empty()) {
    error = "empty node list";
    return {};
  }
  const common::NodeList list = common::ParseNodeList(text);
  if (list.fault != common::NodeList::Fault::kNone) {
    error = "bad node list item '" + std::string(list.item) + "' (nodes are 1 to 99, as in 1-3,7)";
    return {};
  }
  // A node named twice, as in 1-3,2, appears once in the set.
  return std::set<int>(list.nodes.begin(), list.nodes.end());
}

}  // namespace tcudv::sim
