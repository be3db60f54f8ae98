// What the line's rules cost reads: a good read, a silent node, and a
// parameter its node does not answer, at gaps 100, 60 and 0, beside the waits
// the rules make them wait.
#ifndef TCUDVNT_BENCH_LINE_COSTS_H
#define TCUDVNT_BENCH_LINE_COSTS_H

#include <string>

namespace tcudv::bench {

// Prints one line per read and gap, the median of `reads` of each; false with
// `error` set when the line cannot run or a read gives another result than its rules.
bool PrintLineCosts(int reads, std::string& error);

}  // namespace tcudv::bench

#endif
