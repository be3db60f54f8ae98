/*
 * Fills the ColdStart record from the options, with the driver's reported defaults for the rest.
 */
#include "driver/startup_record.h"

#include <cstdio>

namespace tcudv::host {

int32_t TimeoutUnits(uint32_t ms) {
  // 25 ms gives 3 units, 30 ms gives 3, 0 ms gives 0.
  return static_cast<int32_t>((ms + 9) / 10);
}

LdiStartup MakeStartup(const Options& options, const LdiInfo& info, const std::string& portName) {
  LdiStartup startup{};
  std::snprintf(startup.portName, sizeof startup.portName, "%s", portName.c_str());
  startup.openPort = 1;
  startup.replyTimeout =
      options.timeoutMs ? TimeoutUnits(*options.timeoutMs) : info.defaultReplyTimeout;
  startup.lineParams = info.defaultLineParams;
  // Each line setting replaces the driver's default only when the options give it.
  if (options.baudRate) startup.lineParams.baudRate = *options.baudRate;
  if (options.dataBits) startup.lineParams.dataBits = *options.dataBits;
  if (options.parity) startup.lineParams.parity = *options.parity;
  if (options.stopBits) startup.lineParams.stopBits = *options.stopBits;
  return startup;
}

}  // namespace tcudv::host
