# shellcheck shell=bash
# Shell functions the project's scripts share: steps and fatal errors, the
# build's settings and the Debian packages present, the simulator in the
# background, a tally of checks, and wine with its COM ports. Sourced, not
# run: source "$root/scripts/lib.sh". It installs and changes nothing by itself.

# step TEXT: the heading of a step of a long script; the step before it ends
# there, and its time is printed. steps_table prints, at the script's end, every
# step with its time and the total since the script started.
step_names=()
step_seconds=()
step_started=
step() {
  step_end
  printf '\n== %s\n' "$*"
  step_names+=("$*")
  step_started=$SECONDS
}
# step_end: ends the running step, if any, and prints its time.
step_end() {
  [ -n "$step_started" ] || return 0
  step_seconds+=($((SECONDS - step_started)))
  printf '== done in %s: %s\n' "$(minutes "${step_seconds[-1]}")" "${step_names[-1]}"
  step_started=
}
# minutes SECONDS: "M:SS".
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
steps_table() {
  local i
  step_end
  printf '\n%7s  %s\n' time step
  for i in "${!step_seconds[@]}"; do
    printf '%7s  %s\n' "$(minutes "${step_seconds[i]}")" "${step_names[i]}"
  done
  printf '%7s  %s\n' "$(minutes "$SECONDS")" total
}

# step_beside NAME COMMAND [ARGS...]: starts COMMAND as a step that runs beside
# the steps after it (one that waits on lines, beside one that computes), its
# output into build/steps/NAME.log. step_join NAME waits for it, prints its
# output and time (in the table with "beside"), and fails the script when it
# failed. steps_beside_stop ends those still running (the script's exit trap).
declare -A beside_pid=() beside_log=() beside_start=()
step_beside() {
  local name=$1
  shift
  mkdir -p build/steps
  beside_log[$name]=build/steps/${name//[^A-Za-z0-9_-]/_}.log
  printf '\n== beside the next steps: %s (its output when it ends: %s)\n' "$name" "${beside_log[$name]}"
  # A process group of its own (job control on for the start), so that
  # stopping it stops all it started. COMMAND may be a function of the script.
  set -m
  "$@" </dev/null >"${beside_log[$name]}" 2>&1 &
  beside_pid[$name]=$!
  set +m
  beside_start[$name]=$SECONDS
}
step_join() {
  local name=$1 status=0 took
  step_end
  wait "${beside_pid[$name]}" || status=$?
  took=$((SECONDS - beside_start[$name]))
  unset "beside_pid[$name]"
  printf '\n== %s (beside)\n' "$name"
  cat "${beside_log[$name]}"
  step_names+=("$name (beside)")
  step_seconds+=("$took")
  printf '== done in %s: %s\n' "$(minutes "$took")" "$name"
  [ "$status" -eq 0 ] || die "$name failed (exit status $status)"
}
steps_beside_stop() {
  local name
  for name in "${!beside_pid[@]}"; do
    kill -TERM -- "-${beside_pid[$name]}" 2>/dev/null || true
  done
}

# die TEXT: "SCRIPT: TEXT" on stderr, SCRIPT the running script's name without
# .sh, then die_hint on a line of its own when a script set it (the way out it
# knows of), and exit 1.
die_hint=
die() {
  local name=${0##*/}
  echo "${name%.sh}: $*" >&2
  [ -z "$die_hint" ] || echo "${name%.sh}: $die_hint" >&2
  exit 1
}

# cmake_cache BUILD_DIR NAME: the value of NAME in the build's CMakeCache.txt,
# empty when there is none.
cmake_cache() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
}

# package_installed PACKAGE: whether dpkg has the Debian package installed.
package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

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

# wine_env PREFIX: wine with the prefix PREFIX, no display, no Mono or Gecko
# installer prompts, no wine chatter, for the rest of the script.
wine_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml="
  unset WAYLAND_DISPLAY
}

# wine_stop WINESERVER PORT...: the end of a run under wine, as from a trap: the
# simulator stopped, the ports' links out of the prefix, the wineserver ended.
wine_stop() {
  local wineserver=$1
  shift
  sim_stop
  wine_ports_remove "$@"
  timeout -k 5 30 "$wineserver" -k 2>/dev/null || true
}

# wine_record_passed HOST_DIR RECORD: the checksums of the three Windows files
# of a run (HOST_DIR holds tcudv.exe with TCUDVNT.dll and MARVEX.DLL) into
# RECORD, the proof scripts/release.sh asks for.
wine_record_passed() {
  (cd "$1" && sha256sum TCUDVNT.dll tcudv.exe MARVEX.DLL) >"$2"
}

# wine_ports WINE WINESERVER WORK PTY PORT...: in the prefix WINEPREFIX, makes
# each PORT (as COM3) a COM port on the pseudo-terminal PTY, in wine's own port
# setting, so that its mount manager makes them ports of the machine (as
# QueryDosDevice lists them) when the server starts; then starts one wineserver
# for what follows, its output in WORK/wineserver.log. Returns 1 on failure.
# wine_ports_remove PORT... takes the ports' links out of the prefix again.
wine_ports() {
  local wine=$1 wineserver=$2 work=$3 pty=$4 port
  shift 4
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n' >"$work/ports.reg"
  for port in "$@"; do
    ln -sfn "$pty" "$WINEPREFIX/dosdevices/${port,,}"
    printf '"%s"="%s"\n' "$port" "$pty" >>"$work/ports.reg"
  done
  (cd "$work" && timeout -k 5 60 "$wine" regedit /S ports.reg) >"$work/regedit.log" 2>&1 || return 1
  timeout -k 5 30 "$wineserver" -k 2>/dev/null || true
  timeout -k 5 30 "$wineserver" -p >"$work/wineserver.log" 2>&1
}
wine_ports_remove() {
  local port
  for port in "$@"; do rm -f "$WINEPREFIX/dosdevices/${port,,}"; done
}
