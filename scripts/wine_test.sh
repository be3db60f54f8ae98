#!/usr/bin/env bash
# The driver's Windows code path for real: TCUDVNT.dll under wine, driven
# through LdiMain by tcudv.exe, against the simulator on a pseudo-terminal that
# the wine prefix's COM3 and COM10 point at. It runs either Windows build:
# - mingw-i686, the product: the 32-bit tcudv.exe and TCUDVNT.dll under wine32
#   (/usr/lib/wine/wine), whose i386 loader runs under qemu-i386 through the
#   binfmt_misc handler that scripts/setup.sh registers;
# - mingw-x86_64: the same sources as 64-bit code under wine64.
# It installs nothing and changes only MINGW_BUILD/wine: the wine prefix (made
# once), COM3 and COM10 in it, the run's files in wine/run, and the record.
#
# Usage: scripts/wine_test.sh [MINGW_BUILD] [NATIVE_BUILD]
#   defaults build/mingw-x86_64 and build/native, both built already: the first
#   (mingw-i686 or mingw-x86_64) holds tcudv.exe with TCUDVNT.dll and MARVEX.DLL
#   beside it, the second tcudv-sim and tcudv-scenarios.
#   WINE and WINESERVER name other wine programs than those of the build's width.
# The runs and their checks are the scenario table tests/tools/e2e/scenarios.txt,
# the one the native end-to-end suite plays; tcudv-scenarios (of NATIVE_BUILD)
# plays the runs for wine of each of its lines, with tcudv.exe as the tool and
# COM3 as the port.
# When every check passes, MINGW_BUILD/wine/passed records the checksums of the
# three Windows files that ran; scripts/release.sh packs only a DLL recorded there.
#
# The two widths run the same checks. Where they differ, and why no check does:
# - Loader: wine64 runs natively; wine32's loader and the 32-bit process are
#   i386 code that qemu-i386 translates (the wineserver is 64-bit in both).
# - Prefix: both are 64-bit prefixes; the 32-bit tcudv.exe runs in its WoW64
#   half, as a 32-bit host does on 64-bit Windows.
# - Host records: the 32-bit build passes them in the 32-bit layout, the 64-bit
#   one in the 64-bit layout; tcudv prints the same values from either.
# - Time: with a new prefix the 32-bit run takes 24-28 s against ~23 s, later
#   runs ~9 s against ~8 s; the replies' 40 ms and the silent node's
#   380-1000 ms window hold in both.
#
# What wine cannot do on a pseudo-terminal, and what the run expects instead:
# - RTS: EscapeCommFunction with SETRTS and CLRRTS fails there, so every frame
#   logs "Send() EscapeCommFunction() failed" twice, and still goes out.
# - Exclusive opens: wine does not refuse a second open of COM3. The run never
#   holds the port twice at once and cannot show that a second open is refused.
# - Line settings: a pseudo-terminal carries 8 data bits without parity only.
#   Linux keeps CS8 whatever is asked, and wine's SetCommState then fails for
#   7E1 once the terminal has been set up before, so every run asks for 8N1.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
win=$(realpath -m "${1:-$root/build/mingw-x86_64}")
native=$(realpath -m "${2:-$root/build/native}")
tcudv=$win/tools/host/tcudv.exe
sim=$native/tools/sim/tcudv-sim
scenarios=$native/tests/tools/e2e/tcudv-scenarios
table=$root/tests/tools/e2e/scenarios.txt
example=$root/tests/windows/TCUDV00.INT
passed=$win/wine/passed
step_timeout=60

case $(basename "$(cmake_cache "$win" CMAKE_TOOLCHAIN_FILE)") in
  mingw-i686.cmake)
    width=32
    wine=${WINE:-/usr/lib/wine/wine}
    ;;
  mingw-x86_64.cmake)
    width=64
    wine=${WINE:-/usr/lib/wine/wine64}
    ;;
  *) die "$win is neither the mingw-i686 nor the mingw-x86_64 build" ;;
esac
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
rm -f "$passed"

for file in "$tcudv" "$win/tools/host/TCUDVNT.dll" "$win/tools/host/MARVEX.DLL" "$sim" "$scenarios"; do
  [ -f "$file" ] || die "$file is missing: build $win and $native first"
done
cmp -s "$win/src/TCUDVNT.dll" "$win/tools/host/TCUDVNT.dll" ||
  die "the TCUDVNT.dll beside tcudv.exe is not the one built: build $win again"
[ -x "$wine" ] && [ -x "$wineserver" ] || die "no wine at $wine (scripts/setup.sh installs it)"
if [ "$width" = 32 ] && ! "$wine" --version >/dev/null 2>&1; then
  die "$wine, an i386 program, does not start: this kernel needs a binfmt_misc handler that runs i386 programs with qemu-i386 (scripts/setup.sh registers it, as root)"
fi
echo "wine_test: the $width-bit tcudv.exe and TCUDVNT.dll of $win under $wine"

wine_env "$win/wine/prefix"
work=$win/wine/run
rm -rf "$work"
mkdir -p "$work" "$(dirname "$WINEPREFIX")"

trap 'wine_stop "$wineserver" COM3 COM10' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine_test: making the wine prefix $WINEPREFIX"
  timeout -k 10 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 ||
    die "wineboot failed, see $work/wineboot.log"
fi

# Each line of the table that has a run for wine, against a simulator of its
# own, in a folder of its own that holds the example initialisation file and
# the simulator's state and events files. Every simulator serves through the
# link $work/port, where COM3 and COM10 point (COM10, which Windows opens only
# as \\.\COM10, the driver does so for a bare name; COM9 is none): the prefix's
# ports are set once, when the first simulator serves. A run killed after the
# step's time-out shows exit 124.
port=$work/port
lines=$("$scenarios" lines "$table" wine) || die "$table cannot be read"
failed=()
for line in $lines; do
  dir=$work/$line
  mkdir -p "$dir"
  cp "$example" "$dir/"
  : >"$dir/events.tsv"
  args=$("$scenarios" simulator "$table" "$line" "$dir") || die "$table cannot be read"
  mapfile -t sim_args <<<"$args"
  sim_start "$dir/sim.out" "$dir/sim.log" "$sim" "${sim_args[@]}" --link "$port" \
    --state-file "$dir/state.txt" --events "$dir/events.tsv" ||
    die "the simulator of line $line ended: $(cat "$dir/sim.log")"
  [ -c "$port" ] || die "the simulator of line $line made no link $port to a pseudo-terminal"
  if [ ! -f "$work/ports.reg" ]; then
    rm -f "$WINEPREFIX/dosdevices/com9"
    wine_ports "$wine" "$wineserver" "$work" "$port" COM3 COM10 ||
      die "the ports could not be set, see $work/regedit.log and $work/wineserver.log"
    echo "wine_test: COM3 and COM10 of $WINEPREFIX point to $port"
  fi
  echo "wine_test: line $line, the simulator on $sim_pty"
  "$scenarios" run "$table" "$line" wine COM3 "$dir" -- \
    timeout -k 5 "$step_timeout" "$wine" "$tcudv" || failed+=("$line")
  sim_stop
done
[ "${#failed[@]}" -eq 0 ] || die "checks failed in the lines: ${failed[*]}"
wine_record_passed "$win/tools/host" "$passed"
echo "wine_test: $passed records the files that passed"
