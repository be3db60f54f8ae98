# Shell functions the project's scripts share: the simulator in the background,
# and a tally of checks. Sourced, not run: source "$root/scripts/lib.sh".

# sim_start OUT ERR SIM [ARGS...]: runs the simulator SIM with ARGS in the
# background, its standard output to OUT and, unless ERR is empty, its standard
# error to ERR. Waits up to 10 s for the first line it prints, the path of its
# pseudo-terminal (or device), and sets sim_pid and sim_pty (empty when nothing
# came). Returns 1 when the simulator ended before printing.
sim_pid=
sim_pty=
sim_start() {
  local out=$1 err=$2
  shift 2
  if [ -n "$err" ]; then
    "$@" >"$out" 2>"$err" &
  else
    "$@" >"$out" &
  fi
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    kill -0 "$sim_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  sim_pty=$(head -n1 "$out")
}

# sim_stop: ends the simulator sim_start started, if it runs: SIGTERM, up to 5 s
# to remove its link and leave, then SIGKILL. Safe to call twice, as from a trap.
sim_stop() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

# check WHAT COMMAND [ARGS...]: runs COMMAND as one check and prints "  ok" or
# "  FAIL" with WHAT, after "GROUP: " when check_group is set. Counts checks and
# failures, and keeps each group with a failure once in failed_groups.
checks=0
failures=0
check_group=
failed_groups=()
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "  ok    ${check_group:+$check_group: }$what"
  else
    echo "  FAIL  ${check_group:+$check_group: }$what"
    failures=$((failures + 1))
    if [ -n "$check_group" ] && [[ " ${failed_groups[*]} " != *" $check_group "* ]]; then
      failed_groups+=("$check_group")
    fi
  fi
}

# check_summary NAME: "NAME: N checks, M failed".
check_summary() {
  echo "$1: $checks checks, $failures failed"
}
