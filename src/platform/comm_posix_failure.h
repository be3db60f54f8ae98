// Why a call of the POSIX layer failed: the system call and its errno, kept
// with the port for the serial library to tell, or in one slot where no open
// port can keep it (an open, a close).
#ifndef TCUDVNT_COMM_POSIX_FAILURE_H
#define TCUDVNT_COMM_POSIX_FAILURE_H

#include "platform/comm_posix_port_table.h"

namespace tcudv::posix {

// Keeps errno as why the call failed, with the port (in the slot when port is
// null); returns false for the caller to return.
bool Failed(PortRecord* port, const char* call);
// The same with an error of the layer's own choosing: a request the system was
// never asked, as it would have refused it.
bool FailedWith(PortRecord* port, const char* call, int error);
// An open starts with nothing in the slot: a failure there is its own.
void ForgetLoneFailure();
// A closing port's untaken failure goes to the slot, where a caller that
// closed the port because of it still finds it.
void KeepUntakenFailure(PortRecord& port);

}  // namespace tcudv::posix

#endif
