// Reads that fail, beside the waits they must make: a silent node, and a
// parameter its node does not answer, at the default gap and at gap 0.
#ifndef TCUDVNT_BENCH_DEAD_NODE_H
#define TCUDVNT_BENCH_DEAD_NODE_H

#include <string>

namespace tcudv::bench {

// Prints one line per read and gap; false with `error` set when the line cannot run.
bool PrintDeadNodeReads(int reads, std::string& error);

}  // namespace tcudv::bench

#endif
