#!/usr/bin/env bash
# The release zip as a user meets it: unpacked into an empty folder, its
# tools\tcudv.exe run under wine32 from there, exactly as unpacked and without
# --driver: `info` loads ..\TCUDVNT.dll (the folder above the tool), and a read
# on COM3 reaches the simulator through that driver. It changes only
# MINGW_BUILD/wine: the unpacked zip in wine/unpacked, and COM3 in the prefix.
# Usage: tests/release/unpacked_zip_test.sh ZIP [MINGW_BUILD [NATIVE_BUILD]]
#   ZIP          the zip scripts/release.sh made
#   MINGW_BUILD  the mingw-i686 build whose wine prefix is used (default
#                build/mingw-i686; scripts/wine_test.sh made the prefix)
#   NATIVE_BUILD the native build with tcudv-sim (default build/native)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
zip_file=$(realpath -m "$1")
win=$(realpath -m "${2:-$root/build/mingw-i686}")
native=$(realpath -m "${3:-$root/build/native}")
wine=${WINE:-/usr/lib/wine/wine}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}

[ -f "$zip_file" ] || die "no zip $zip_file"
[ -f "$win/wine/prefix/system.reg" ] || die "no wine prefix in $win/wine: run scripts/wine_test.sh $win first"

wine_env "$win/wine/prefix"
work=$win/wine/unpacked
rm -rf "$work"
mkdir -p "$work/empty"
trap 'wine_stop "$wineserver" COM3' EXIT

unzip -q "$zip_file" -d "$work/empty"
top=$(find "$work/empty" -mindepth 1 -maxdepth 1 -type d)
tools=$top/tools
check "the zip unpacks into one folder" [ "$(find "$work/empty" -mindepth 1 -maxdepth 1 | wc -l)" -eq 1 ]
check "no driver beside tools\\tcudv.exe" [ ! -e "$tools/TCUDVNT.dll" ]

sim_start "$work/sim.out" "$work/sim.log" "$native/tools/sim/tcudv-sim" --nodes 1-2 --drift 0 ||
  die "the simulator ended: $(cat "$work/sim.log")"
wine_ports "$wine" "$wineserver" "$work" "$sim_pty" COM3 || die "COM3 could not be set, see $work/regedit.log"

# tool NAME ARGS...: tcudv.exe ARGS from the unpacked tools folder, started
# there as a user does, its output in NAME.out. Into a file, not a pipe: wine's
# own processes outlive the tool and would hold a pipe open.
tool() {
  local name=$1
  shift
  (cd "$tools" && timeout -k 5 60 "$wine" tcudv.exe "$@") >"$work/$name.out" 2>&1 || true
  sed -i 's/\r$//' "$work/$name.out"
}
tool info info
check "tools\\tcudv.exe info finds ..\\TCUDVNT.dll by itself" \
  grep -qE '^driver: +[A-Z]:\\.*\\tools\\\.\.\\TCUDVNT\.dll$' "$work/info.out"
check "GetLdiInfo answers through it" grep -qxF "workspace size:  2896 bytes" "$work/info.out"
tool read read COM3 01SET 02TMP --data 8 --parity none --timeout 200
check "tools\\tcudv.exe read COM3 01SET 02TMP reads the simulator" \
  bash -c "grep -qE '^01SET = -?[0-9.]+$' '$work/read.out' && grep -qE '^02TMP = -?[0-9.]+$' '$work/read.out'"

check_summary unpacked_zip_test
if [ "$failures" -ne 0 ]; then
  for file in info read; do
    echo "--- $file.out"
    cat "$work/$file.out"
  done
  exit 1
fi
