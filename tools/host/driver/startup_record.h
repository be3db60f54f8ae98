// The start-up record ColdStart gets: the options' port, time-out and line,
// the driver's defaults for what the options leave out.
#ifndef TCUDV_HOST_STARTUP_RECORD_H
#define TCUDV_HOST_STARTUP_RECORD_H

#include <cstdint>
#include <string>

#include "cli/options.h"
#include "ldi.h"

namespace tcudv::host {

// A reply time-out in milliseconds as the driver counts it, in 10 ms units, rounded up.
int32_t TimeoutUnits(uint32_t ms);

// portName must already fit the record (PreparePort).
LdiStartup MakeStartup(const Options& options, const LdiInfo& info, const std::string& portName);

}  // namespace tcudv::host

#endif
