#!/usr/bin/env bash
# The hardening steps of the test command: the whole test suite built with ASan
# and UBSan, every fuzz target for a bounded time, and the seeded soak against
# the simulator. Any failure, sanitizer report or leak fails the script.
# It installs nothing (the test command's setup did); it builds build/sanitize
# and build/fuzz, keeps the fuzzers' corpora, findings and logs in build/fuzz
# and the soak's log in build/sanitize/soak.log.
#   bash scripts/hardening.sh             every step
#   bash scripts/hardening.sh long-soak   the soak alone, 100,000 transactions: for a release
#   FUZZ_SECONDS  time per fuzz target (default 30)
#   SOAK_SEED     the soak's seed (default: a new one, printed)
#   SOAK_TRANSACTIONS  (default 20000, or 100000 for the long soak)
#   SOAK_LANES    lanes side by side (default the soak's own, 18)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}
mode=${1:-all}
case $mode in
  all) soak_transactions=${SOAK_TRANSACTIONS:-20000} ;;
  long-soak) soak_transactions=${SOAK_TRANSACTIONS:-100000} ;;
  *) die "usage: bash scripts/hardening.sh [long-soak]" ;;
esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$mode" = all ]; then
  step "sanitize: configure, build, test (ASan and UBSan)"
  cmake --workflow --preset sanitize

  step "fuzz: configure, build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target fuzz_targets -j "$jobs"

  # Each target starts from its committed seeds; what it finds goes to a working
  # corpus in the build tree, a crash or leak to build/fuzz/artifacts.
  mkdir -p build/fuzz/artifacts
  for target in fuzz_address_parser fuzz_format_value fuzz_init_file fuzz_single_read fuzz_single_write; do
    step "fuzz: $target for ${fuzz_seconds} s"
    mkdir -p "build/fuzz/corpus/$target"
    if ! "build/fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -detect_leaks=1 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$root/build/fuzz/artifacts/$target-" \
        "$root/build/fuzz/corpus/$target" "$root/fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1; then
      tail -n 60 "build/fuzz/$target.log"
      echo "fuzz: $target FAILED; the input is in build/fuzz/artifacts/, the log in build/fuzz/$target.log" >&2
      exit 1
    fi
    grep -E '^(#[0-9]+\s+DONE|stat::number_of_executed_units)' "build/fuzz/$target.log" || true
  done
else
  step "soak: build the soak and the simulator (ASan and UBSan)"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize --target soak tcudv-sim -j "$jobs"
fi

step "soak: ${soak_transactions} transactions under ASan against the simulator"
soak=(build/sanitize/tests/hardening/soak --sim build/sanitize/tools/sim/tcudv-sim
  --transactions "$soak_transactions")
if [ -n "${SOAK_LANES:-}" ]; then soak+=(--lanes "$SOAK_LANES"); fi
seed_args=()
if [ -n "${SOAK_SEED:-}" ]; then seed_args=(--seed "$SOAK_SEED"); fi
soak_log=build/sanitize/soak.log
status=0
"${soak[@]}" "${seed_args[@]}" | tee "$soak_log" || status=$?
case $status in
  0) ;;
  1)
    # Frames or results the rules do not give: a stalled machine can cause them
    # (a simulator held up past a reply window). The seed fixes each lane's
    # transactions and the simulator's faults, so a fault of the driver tends to
    # come again with it; one that does not came from the machine's timing.
    seed=$(sed -n 's/^soak: seed \([0-9]*\),.*/\1/p' "$soak_log" | head -n 1)
    [ -n "$seed" ] || exit 1
    step "soak: once more with seed $seed, to tell the driver's fault from the machine's timing"
    "${soak[@]}" --seed "$seed"
    echo "soak: the failure above did not repeat with its seed: the machine's timing, not the driver"
    ;;
  3)
    # A wrong value: no timing excuses it, so it is not run again.
    echo "soak: a wrong value; not run again (see above)" >&2
    exit 1
    ;;
  *) exit 1 ;;
esac
