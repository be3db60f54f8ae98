// One read or write of a gate through the driver, with what it took and, when
// it did not succeed, why in plain words.
#ifndef TCUDV_HOST_GATE_CALLS_H
#define TCUDV_HOST_GATE_CALLS_H

#include <chrono>
#include <cstdint>
#include <string>

#include "driver/driver_session.h"
#include "gates/call_reasons.h"
#include "gates/gate_probe.h"
#include "values/host_value_cell.h"

namespace tcudv::host {

struct CallOutcome {
  int32_t result = 0;
  std::string value;         // a read's value as shown; empty unless the read succeeded
  ValueCell cell;            // what the read left in its value cell
  std::string reason;        // empty on success
  bool portFailed = false;   // the port itself failed, not only a node
  bool nothingSent = false;  // refused before anything went on the line
  LateLines late;            // replies after their time-out, heard during a read
  int64_t milliseconds = 0;
  std::chrono::system_clock::time_point when;  // when the call ended
};

CallOutcome ReadGate(DriverSession& session, const Gate& gate);
// digits: 4, or 1 for a control gate (for the reason of a value that does not fit).
CallOutcome WriteGate(DriverSession& session, const Gate& gate, ValueCell& cell, unsigned digits);

}  // namespace tcudv::host

#endif
