/*
 * Parses the count of transactions, sets up one kind of exchange and makes three untraced
 * transactions, then brackets the counted ones between access() calls on the begin and end mark
 * paths so that a trace can pick them out. Every failure prints to stderr and returns 1.
 */
#include "syscall_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange.h"

namespace tcudv::bench {

int SyscallRun(const char* kind, const char* count) {
  char* end = nullptr;
  const long transactions = std::strtol(count, &end, 10);
  // The whole text must be a positive number: "10x" stops at 'x' and "0" is not above zero, so
  // both give 1.
  if (*end != '\0' || transactions <= 0) {
    std::fprintf(stderr, "not a count of transactions: %s\n", count);
    return 1;
  }
  std::string error;
  Exchange* exchange = GetExchange(kind, error);
  // A few first, so that nothing the first transactions alone do is counted.
  for (int i = 0; exchange != nullptr && i < 3; ++i) {
    if (!exchange->Once()) {
      error = "the transaction failed";
      exchange = nullptr;
    }
  }
  if (exchange == nullptr) {
    std::fprintf(stderr, "%s: %s\n", kind, error.c_str());
    return 1;
  }
  access(kBeginMark, F_OK);
  for (long i = 0; i < transactions; ++i) {
    if (!exchange->Once()) {
      // The end mark goes out on a failure too, so a trace never holds a begin without its end.
      access(kEndMark, F_OK);
      std::fprintf(stderr, "%s: the transaction failed\n", kind);
      return 1;
    }
  }
  access(kEndMark, F_OK);
  return 0;
}

}  // namespace tcudv::bench
