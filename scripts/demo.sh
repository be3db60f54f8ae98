#!/usr/bin/env bash
# The demo: the simulator plays a line of four controllers (node 5 silent) on a
# pseudo-terminal, and the host tool drives it through the real driver. It
# needs only the native toolchain, which it installs when missing (setup's
# native purpose); without GoogleTest the native build is configured without
# its tests. It builds the tools into build/native and keeps the simulator's
# files in a temporary folder, removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"

bash scripts/setup.sh native
tests=ON
package_installed libgtest-dev && package_installed libgmock-dev || tests=OFF
cmake --preset native -DTCUDVNT_TESTS=$tests >/dev/null
cmake --build --preset native --target tcudv tcudv-sim tcudvnt_shared

sim=$root/build/native/tools/sim/tcudv-sim
tcudv=$root/build/native/tools/host/tcudv
work=$(mktemp -d)
cleanup() {
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT

if ! sim_start "$work/port" "" "$sim" --nodes 1-3,5 --silent 5 --drift 0 \
  --log-file "$work/sim.log" || [ -z "$sim_pty" ]; then
  die "the simulator did not start"
fi
slave=$sim_pty
port=${slave#/dev/}

show() {
  printf '\n$ tcudv %s\n' "$*"
  "$tcudv" "$@"
}
# A command whose failure is the point of the step: its exit code is shown, not fatal.
show_failing() {
  printf '\n$ tcudv %s\n' "$*"
  local status=0
  "$tcudv" "$@" || status=$?
  echo "(exit $status)"
  [ "$status" -ne 0 ]
}

echo "demo: simulator on $slave: nodes 1, 2, 3 answer, node 5 is silent"
show info
echo
echo "-- reads of every gate type: floats, words, bits of the output status"
show read "$port" 01TMP 02SET 03PWR 01RAT 01INT 02BIA 01OST0 01OST2
echo
echo "-- a new setpoint: no controller acknowledges a write, so it says \"sent\";"
echo "   --verify reads it back"
show write "$port" 01SET=150
show write "$port" 01SET=150 --verify
echo
echo "-- the same reads for a program: one JSON object per line"
show read "$port" 01SET 02TMP --format json
echo
echo "-- alarm 2 stands (OST digit 2); the reset A2R clears it"
show read "$port" 02OST2
show write "$port" 02A2R=1
show read "$port" 02OST2
echo
echo "-- a gate the driver refuses"
show_failing read "$port" 01XYZ
echo
echo "-- the silent node: the reason in plain words, and with --log the driver's lines:"
echo "   three tries of the gate-0 test, then a line failure"
show_failing read "$port" 05SET
echo "   (a pseudo-terminal has no RTS line: Send logs each failed RTS call and goes on)"
show_failing read "$port" 05SET --log
echo
echo "-- which nodes answer: scan, with its progress line on a terminal (a silent node"
echo "   costs about half a second)"
show scan "$port" --nodes 1-6
echo
echo "-- a short poll: five rounds, 300 ms apart, and the summary per gate"
show poll "$port" 01TMP 02SET 03PWR --interval 300 --count 5
echo
echo "demo: done; the simulator saw $(grep -c ' rx ' "$work/sim.log") frames"
cat <<EOF

Try it yourself, in two terminals:
  terminal 1, the simulator with nodes 1 to 3 on a link (Ctrl-C ends it):
    $sim --nodes 1-3 --link /tmp/tcudv-line
  terminal 2, the host tool against it:
    $tcudv read /tmp/tcudv-line 01SET 02TMP 03OST2
    $tcudv write /tmp/tcudv-line 01SET=150 --verify
    $tcudv poll /tmp/tcudv-line 01TMP 02TMP --interval 500
'$tcudv --help' and '$sim --help' tell the rest;
the manuals are docs/tcudv.md and docs/tcudv-sim.md.
EOF
