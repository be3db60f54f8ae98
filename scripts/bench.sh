#!/usr/bin/env bash
# The benchmarks: builds them optimised, counts the system calls of each kind
# of transaction under strace, and prints the benchmarks' table and the
# side-by-side summary, with the machine it ran on. A measurement, not a test:
# it fails only when it cannot run.
# It installs what is missing first (scripts/setup.sh bench: the native
# toolchain, Google Benchmark, libmodbus for the comparison, strace for the
# count) and builds into build/bench; the traces go to a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh bench

cmake --preset bench >/dev/null
cmake --build --preset bench --target tcudvnt_bench -j "$(nproc)"
bench=build/bench/bench/tcudvnt_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# System calls per transaction: strace follows only the thread that makes the
# transactions (no -f: neither the simulators nor libmodbus' slave thread are
# traced), and only the calls between the run's two marks are counted.
transactions=200
for kind in read write floor libmodbus; do
  strace -qq -o "$work/$kind.trace" "$bench" --syscall-run "$kind" "$transactions"
  # Per transaction: the total, then each call's name with its count, most first.
  awk -v n="$transactions" '
    /"\/tcudvnt-bench-mark\/begin"/ { on = 1; next }
    /"\/tcudvnt-bench-mark\/end"/ { on = 0; next }
    on && /^[a-z0-9_]+\(/ { name = substr($0, 1, index($0, "(") - 1); calls[name]++; total++ }
    END {
      printf "%.2f\n", total / n
      for (name in calls) printf "%s %.2f\n", name, calls[name] / n
    }' "$work/$kind.trace" >"$work/$kind.counts"
  printf '%s %s%s\n' "$kind" "$(head -n 1 "$work/$kind.counts")" \
    "$(tail -n +2 "$work/$kind.counts" | sort -k2,2nr -k1,1 | awk '{ printf " %s=%s", $1, $2 }')" \
    >>"$work/syscalls"
done

printf 'machine: %s cores, %s\n' "$(nproc)" \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
"$bench" --benchmark_counters_tabular=true --syscalls="$work/syscalls" "$@"
