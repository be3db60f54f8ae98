// The tool's commands; each returns the process's exit code.
#ifndef TCUDV_HOST_COMMANDS_H
#define TCUDV_HOST_COMMANDS_H

#include "cli/options.h"

namespace tcudv::host {

int RunInfo(const Options& options);
int RunRead(const Options& options);
int RunWrite(const Options& options);
int RunPoll(const Options& options);
int RunScan(const Options& options);
// Each node's reply times, and the time-out and gap that read them all.
int RunTiming(const Options& options);
// The parameters a gate can name, and the serial ports there are.
int RunGates(const Options& options);
int RunPorts(const Options& options);
// The tool's version and the driver's version line.
int RunVersion(const Options& options);

}  // namespace tcudv::host

#endif
