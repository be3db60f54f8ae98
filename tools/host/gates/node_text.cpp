/*
 * Writes a node as at least two digits, zero-padded: 7 gives "07".
 */
#include "gates/node_text.h"

#include <cstdio>

namespace tcudv::host {

std::string NodeText(unsigned node) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", node);
  return text;
}

}  // namespace tcudv::host
