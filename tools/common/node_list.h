// Lists of controller nodes as options give them: "1-20" or "1-3,7,12".
#ifndef TCUDV_COMMON_NODE_LIST_H
#define TCUDV_COMMON_NODE_LIST_H

#include <string_view>
#include <vector>

namespace tcudv::common {

inline constexpr unsigned kFirstNode = 1;
inline constexpr unsigned kLastNode = 99;

struct NodeList {
  enum class Fault {
    kNone,
    kMalformed,  // an item that is no node 1 to 99 nor a range of two
    kBackwards,  // a range whose first node is above its last
  };
  std::vector<unsigned> nodes;  // ascending, each once; empty on a fault
  Fault fault = Fault::kNone;
  std::string_view item;  // the faulty item, within the text parsed
};

// Numbers and ranges "a-b" of nodes 1 to 99, separated by commas; each tool words
// the fault its own way.
NodeList ParseNodeList(std::string_view text);

std::vector<unsigned> AllNodes();

}  // namespace tcudv::common

#endif
