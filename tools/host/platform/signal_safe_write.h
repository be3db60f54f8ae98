// Writing to stdout from a signal handler, where stdio may be in the middle
// of a write of its own.
#ifndef TCUDV_HOST_SIGNAL_SAFE_WRITE_H
#define TCUDV_HOST_SIGNAL_SAFE_WRITE_H

namespace tcudv::host {

// Writes text to the standard output's descriptor, past stdio's buffer, with
// async-signal-safe calls only.
void WriteToStdoutNow(const char* text);

}  // namespace tcudv::host

#endif
