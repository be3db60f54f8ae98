// A node as a gate names it: two digits at least, "07".
#ifndef TCUDV_HOST_NODE_TEXT_H
#define TCUDV_HOST_NODE_TEXT_H

#include <string>

namespace tcudv::host {

std::string NodeText(unsigned node);

}  // namespace tcudv::host

#endif
