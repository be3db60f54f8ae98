#!/usr/bin/env bash
# Makes the release zip: the 32-bit TCUDVNT.dll with its .def, an example
# initialisation file, the README and the LICENSE at the top; the host records
# header in include/ and the manuals in docs/, where the README's and the
# manuals' links find them; the Windows host tool, the stand-in MARVEX.DLL and
# the simulator's source (with the command-line plumbing it shares with the
# host tool) under tools/; and SHA256SUMS, the checksum of every other file.
# The DLLs and tcudv.exe go in without their debug sections; those go into
# TCUDVNT-<version>-debug.zip beside it, one NAME.debug per file, which the
# file's .gnu_debuglink names with its CRC, as a debugger looks for it.
# Only files that passed the wine run go in: the DLL, tcudv.exe and MARVEX.DLL
# must be those whose checksums scripts/wine_test.sh recorded in
# BUILD_DIR/wine/passed when it ran this build and every check passed.
# It installs nothing; it builds BUILD_DIR (unless --no-build) and writes only
# the zip, through a temporary folder.
#
# Usage: scripts/release.sh [--no-build] [BUILD_DIR [OUTPUT_DIR]]
#   BUILD_DIR   the mingw-i686 build (default build/mingw-i686); configured with
#               that preset and built first unless --no-build is given
#   OUTPUT_DIR  where TCUDVNT-<version>.zip and its -debug.zip go (default out/)
# With SOURCE_DATE_EPOCH set, every file in the zip carries that time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
build=true
if [ "${1:-}" = --no-build ]; then
  build=false
  shift
fi
build_dir=$(realpath -m "${1:-$root/build/mingw-i686}")
output_dir=$(realpath -m "${2:-$root/out}")

if $build; then
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset mingw-i686 -B "$build_dir" >/dev/null)
  fi
  cmake --build "$build_dir" --target TCUDVNT tcudv MARVEX
fi

cache=$build_dir/CMakeCache.txt
[ -f "$cache" ] || die "$build_dir is no CMake build"
[[ $(cmake_cache "$build_dir" CMAKE_TOOLCHAIN_FILE) == *mingw-i686.cmake ]] ||
  die "$build_dir is not the mingw-i686 build: the release holds the 32-bit DLL"
version=$(cmake_cache "$build_dir" CMAKE_PROJECT_VERSION)
[ -n "$version" ] || die "no project version in $cache"
objcopy=$(cmake_cache "$build_dir" CMAKE_OBJCOPY)
[ -x "$objcopy" ] || die "no objcopy of the mingw-i686 toolchain in $cache"

dll=$build_dir/src/TCUDVNT.dll
tool=$build_dir/tools/host/tcudv.exe
marvex=$build_dir/tools/marvex/MARVEX.DLL
for file in "$dll" "$tool" "$marvex"; do
  [ -f "$file" ] || die "$file is missing: build $build_dir first"
done

# The run used the copies beside tcudv.exe; the DLL there is the one built.
passed=$build_dir/wine/passed
[ -f "$passed" ] ||
  die "no wine run passed on $build_dir: bash scripts/wine_test.sh $build_dir first (the zip holds only a DLL that ran)"
for pair in "TCUDVNT.dll $dll" "tcudv.exe $tool" "MARVEX.DLL $marvex"; do
  read -r ran file <<<"$pair"
  recorded=$(awk -v name="$ran" '$2 == name { print $1 }' "$passed")
  actual=$(sha256sum "$file" | cut -d' ' -f1)
  [ -n "$recorded" ] && [ "$recorded" = "$actual" ] ||
    die "$file is not the $ran that passed the wine run: bash scripts/wine_test.sh $build_dir again"
done

name=TCUDVNT-$version
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
top=$staging/$name
debug=$staging/$name-debug
mkdir -p "$top/include" "$top/docs" "$top/tools/simulator/sim" "$top/tools/simulator/common" "$debug"

# strip_into FILE FOLDER: FILE without its debug sections into FOLDER, linked
# by name and CRC to NAME.debug in the debug folder, which keeps them.
strip_into() {
  local file=$1 folder=$2 base
  base=$(basename "$file")
  "$objcopy" --only-keep-debug "$file" "$debug/$base.debug"
  # From the debug folder, so that the link holds the bare name.
  (cd "$debug" && "$objcopy" --strip-debug --add-gnu-debuglink="$base.debug" "$file" "$folder/$base")
}

strip_into "$dll" "$top"
cp "$root/src/entry/TCUDVNT.def" "$root/README.md" "$root/LICENSE" "$root/tests/windows/TCUDV00.INT" "$top/"
cp "$root/include/ldi.h" "$top/include/"
cp "$root"/docs/*.md "$top/docs/"
# The stand-in MARVEX.DLL only ever beside the tool: beside the driver it would
# stand in for a real host's own.
strip_into "$tool" "$top/tools"
strip_into "$marvex" "$top/tools"
cat >"$top/tools/README.txt" <<'EOF'
tcudv.exe tries the driver from the command line: it loads TCUDVNT.dll from
its own folder, else from the folder above (..\TCUDVNT.dll, as unpacked), or
the file that --driver names. Try "tcudv info", then "tcudv read COM3 01TMP";
docs\tcudv.md and docs\windows.md tell the rest. MARVEX.DLL here is a
stand-in that only hands the driver's log lines to tcudv.exe. Never install
it beside a real host: the host brings its own MARVEX.DLL.

simulator/ holds the source of tcudv-sim, a line of controllers on a Linux
pseudo-terminal: cmake -S simulator -B sim-build && cmake --build sim-build
EOF
(cd "$root/tools/sim" && cp --parents CMakeLists.txt ./*/*.cpp ./*/*.h "$top/tools/simulator/sim/")
cp "$root"/tools/common/CMakeLists.txt "$root"/tools/common/*.cpp "$root"/tools/common/*.h \
  "$top/tools/simulator/common/"
# The simulator's own CMakeLists.txt expects the repository's top; this stands in.
cat >"$top/tools/simulator/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(tcudv_sim LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_library(tcudvnt_warnings INTERFACE)
target_compile_options(tcudvnt_warnings INTERFACE -Wall -Wextra)
add_subdirectory(common)
add_subdirectory(sim)
EOF

# Every file's checksum, as sha256sum -c checks it from the package's folder.
(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum) >"$staging/SHA256SUMS"
mv "$staging/SHA256SUMS" "$top/"

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  find "$top" "$debug" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
mkdir -p "$output_dir"
for folder in "$name" "$name-debug"; do
  rm -f "$output_dir/$folder.zip"
  (cd "$staging" && find "$folder" | LC_ALL=C sort | zip -X -q -@ "$output_dir/$folder.zip")
done
echo "release: $output_dir/$name.zip, its debug files in $output_dir/$name-debug.zip"
