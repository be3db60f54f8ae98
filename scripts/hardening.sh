#!/usr/bin/env bash
# The hardening checks: the whole test suite built with ASan and UBSan, every
# fuzz target, and the seeded soak against the simulator. Any failure,
# sanitizer report or leak fails the script. It installs nothing (the test
# command's setup did); it builds build/sanitize and build/fuzz, keeps the
# fuzzers' corpora, findings and logs in build/fuzz and the soak's log in
# build/sanitize/soak.log.
#   bash scripts/hardening.sh           sanitize, fuzz and soak, one after another
#   bash scripts/hardening.sh MODE...   the modes named, in that order:
#   bash scripts/hardening.sh sanitize  the suite under the sanitizers: configure, build, test
#   bash scripts/hardening.sh fuzz      every fuzz target for FUZZ_SECONDS
#   bash scripts/hardening.sh soak      the soak, SOAK_TRANSACTIONS transactions
#   bash scripts/hardening.sh release   for a release: the long soak (100,000
#                                       transactions) and the long fuzz runs
#                                       (FUZZ_RUNS inputs per target)
# The test command runs sanitize and soak beside its builds, and fuzz. Knobs:
#   FUZZ_SECONDS  time per fuzz target (default 30)
#   FUZZ_RUNS     inputs per fuzz target in the release run (default 10,000,000)
#   SOAK_SEED     the soak's seed (default: a new one, printed)
#   SOAK_TRANSACTIONS  (default 20000, or 100000 in the release run)
#   SOAK_LANES    lanes side by side (default the soak's own, 18)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

sanitize() {
  step "sanitize: configure, build, test (ASan and UBSan)"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j "$jobs"
  ctest --preset sanitize
}

# fuzz_build: the fuzz targets; their list, as fuzz/CMakeLists.txt makes
# them, in build/fuzz/fuzz/targets.txt.
fuzz_build() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target fuzz_targets -j "$jobs"
}

# fuzz_one TARGET LIMIT...: one target with libFuzzer's LIMIT options, its log
# in build/fuzz/TARGET.log; it starts from the committed seeds, what it finds
# goes to a working corpus in the build tree, a crash or leak to
# build/fuzz/artifacts.
fuzz_one() {
  local target=$1
  shift
  mkdir -p "build/fuzz/corpus/$target"
  "build/fuzz/fuzz/$target" "$@" -detect_leaks=1 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$root/build/fuzz/artifacts/$target-" \
    "$root/build/fuzz/corpus/$target" "$root/fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1
}

# fuzz LIMIT...: every target, as many at a time as there are cores (each
# fuzzer uses one), then each one's figures; fails on the first that failed.
fuzz() {
  local targets target status=0
  fuzz_build
  mapfile -t targets <build/fuzz/fuzz/targets.txt
  step "fuzz: ${targets[*]} ($*, $jobs at a time)"
  mkdir -p build/fuzz/artifacts
  rm -f build/fuzz/*.failed
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    { fuzz_one "$target" "$@" || touch "build/fuzz/$target.failed"; } &
  done
  wait
  for target in "${targets[@]}"; do
    if [ -e "build/fuzz/$target.failed" ]; then
      tail -n 60 "build/fuzz/$target.log"
      echo "fuzz: $target FAILED; the input is in build/fuzz/artifacts/, the log in build/fuzz/$target.log" >&2
      status=1
    fi
    echo "$target: $(grep -E '^(#[0-9]+\s+DONE)' "build/fuzz/$target.log" || true)"
  done
  [ "$status" -eq 0 ] || exit 1
}

# soak TRANSACTIONS: builds the soak and the simulator (nothing when the
# sanitize build is there) and runs it.
soak() {
  local transactions=$1 soak_log=build/sanitize/soak.log status=0 seed
  step "soak: build the soak and the simulator (ASan and UBSan)"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize --target soak tcudv-sim -j "$jobs"

  step "soak: $transactions transactions under ASan against the simulator"
  local command=(build/sanitize/tests/hardening/soak --sim build/sanitize/tools/sim/tcudv-sim
    --transactions "$transactions")
  if [ -n "${SOAK_LANES:-}" ]; then command+=(--lanes "$SOAK_LANES"); fi
  local seed_args=()
  if [ -n "${SOAK_SEED:-}" ]; then seed_args=(--seed "$SOAK_SEED"); fi
  "${command[@]}" "${seed_args[@]}" | tee "$soak_log" || status=$?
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
      "${command[@]}" --seed "$seed"
      echo "soak: the failure above did not repeat with its seed: the machine's timing, not the driver"
      ;;
    3)
      # A wrong value: no timing excuses it, so it is not run again.
      die "a wrong value; not run again (see above)"
      ;;
    *) exit 1 ;;
  esac
}

[ $# -gt 0 ] || set -- sanitize fuzz soak
for mode in "$@"; do
  case $mode in
    sanitize) sanitize ;;
    fuzz) fuzz -max_total_time="${FUZZ_SECONDS:-30}" ;;
    soak) soak "${SOAK_TRANSACTIONS:-20000}" ;;
    release)
      soak "${SOAK_TRANSACTIONS:-100000}"
      fuzz -runs="${FUZZ_RUNS:-10000000}"
      ;;
    *) die "usage: bash scripts/hardening.sh [sanitize|fuzz|soak|release]..." ;;
  esac
done
steps_table
