// The table `tcudv gates` shows: every parameter a gate can name.
#ifndef TCUDV_HOST_GATE_LIST_H
#define TCUDV_HOST_GATE_LIST_H

#include <string>
#include <vector>

namespace tcudv::host {

// A header line and one line per parameter, in the driver's order.
std::vector<std::string> GateListLines();

}  // namespace tcudv::host

#endif
