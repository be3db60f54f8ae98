/*
 * Holds the two listing commands that open no port: gates prints the gate list and how a gate
 * address is built, and ports prints each serial port found.
 */
#include <cstdio>

#include "commands/commands.h"
#include "gates/gate_list.h"
#include "output/result_words.h"
#include "ports/serial_ports.h"

namespace tcudv::host {

int RunGates(const Options&) {
  for (const std::string& line : GateListLines()) std::printf("%s\n", line.c_str());
  std::printf(
      "\nA gate is a node 01 to 99 and a parameter: 01SET, or 05OST3 for digit 3 of the\n"
      "output status. The initialisation file may give a node's parameter other\n"
      "decimals; a word parameter with decimals becomes a float gate.\n");
  return kExitOk;
}

int RunPorts(const Options&) {
  const std::vector<std::string> ports = SerialPorts("/");
  for (const std::string& port : ports) std::printf("%s\n", port.c_str());
  // An empty list still exits ok; only the note on stderr tells of it.
  if (ports.empty()) std::fprintf(stderr, "tcudv: no serial ports found\n");
  return kExitOk;
}

}  // namespace tcudv::host
