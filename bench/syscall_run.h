// A run for counting system calls from outside (scripts/bench.sh runs it under
// strace): one kind of transaction set up and made a few times, then the given
// number of them between two marks that the trace shows.
#ifndef TCUDVNT_BENCH_SYSCALL_RUN_H
#define TCUDVNT_BENCH_SYSCALL_RUN_H

namespace tcudv::bench {

// The marks: an access() of these paths, which do not exist.
inline constexpr char kBeginMark[] = "/tcudvnt-bench-mark/begin";
inline constexpr char kEndMark[] = "/tcudvnt-bench-mark/end";

// `kind` as GetExchange takes it; the process's exit status: 0, or 1 when it cannot run.
int SyscallRun(const char* kind, const char* count);

}  // namespace tcudv::bench

#endif
