#!/usr/bin/env bash
# Makes the release zip from a built mingw-i686 tree and checks it: that only
# files recorded as having passed the wine run go in, the exact file list, the
# files being the ones built and in the repository, the PE check of the DLL
# inside, the widths of the tools, and that the simulator's source in it builds
# on its own. It writes into BUILD_DIR/release-test only.
# Usage: release_test.sh SOURCE_DIR BUILD_DIR OBJDUMP
set -euo pipefail
source_dir=$1 build_dir=$2 objdump=$3

work=$build_dir/release-test
rm -rf "$work"
mkdir -p "$work"

source "$source_dir/scripts/lib.sh"

# The files release.sh takes, copied into a tree of the test's own: the wine run
# comes after ctest, so the record of a passed run here is the test's, never
# written into the real build.
tree=$work/build
mkdir -p "$tree/src" "$tree/tools/host" "$tree/tools/marvex" "$tree/wine"
cp "$build_dir/CMakeCache.txt" "$tree/"
cp "$build_dir/src/TCUDVNT.dll" "$tree/src/"
cp "$build_dir/tools/host/tcudv.exe" "$build_dir/tools/host/TCUDVNT.dll" "$build_dir/tools/host/MARVEX.DLL" \
  "$tree/tools/host/"
cp "$build_dir/tools/marvex/MARVEX.DLL" "$tree/tools/marvex/"
release() { bash "$source_dir/scripts/release.sh" --no-build "$tree" "$work/out" >"$work/release.log" 2>&1; }
refused() { ! release && grep -q "$1" "$work/release.log" && [ ! -e "$work/out" ]; }

check "no zip without a passed wine run" refused "no wine run passed on $tree"
wine_record_passed "$tree/tools/host" "$tree/wine/passed"
printf 'x' >>"$tree/src/TCUDVNT.dll"
check "no zip of a DLL other than the one that ran" refused "TCUDVNT.dll is not the TCUDVNT.dll that passed"
cp "$build_dir/src/TCUDVNT.dll" "$tree/src/"
sed -i '/ MARVEX.DLL$/d' "$tree/wine/passed"
check "no zip when the run's MARVEX.DLL is not recorded" refused "MARVEX.DLL is not the MARVEX.DLL that passed"
wine_record_passed "$tree/tools/host" "$tree/wine/passed"

release || { cat "$work/release.log"; exit 1; }
zips=("$work"/out/TCUDVNT-*[0-9].zip)
[ "${#zips[@]}" -eq 1 ] && [ -f "${zips[0]}" ] || { cat "$work/release.log"; exit 1; }
zip_file=${zips[0]}
name=$(basename "$zip_file" .zip)
debug_zip=$work/out/$name-debug.zip

# The package's contents, as a user unpacking it must find them.
expected=$(
  {
    printf '%s\n' TCUDVNT.dll TCUDVNT.def README.md LICENSE SHA256SUMS TCUDV00.INT include/ldi.h \
      tools/tcudv.exe tools/MARVEX.DLL tools/README.txt tools/simulator/CMakeLists.txt
    (cd "$source_dir" && ls docs/*.md)
    for part in sim common; do
      (cd "$source_dir/tools/$part" && find . -name CMakeLists.txt -o -name '*.cpp' -o -name '*.h') |
        sed "s|^\./||; s|^|tools/simulator/$part/|"
    done
  } | sed "s|^|$name/|" | LC_ALL=C sort
)
listed=$(unzip -Z1 "$zip_file" | grep -v '/$' | LC_ALL=C sort)
check "the zip holds exactly the package's files" [ "$listed" = "$expected" ]
[ "$listed" = "$expected" ] || diff <(echo "$expected") <(echo "$listed") || true

unzip -q "$zip_file" -d "$work/unpacked"
top=$work/unpacked/$name
check "MARVEX.DLL is not beside the driver" [ ! -e "$top/MARVEX.DLL" ]
# The DLLs and the tool go without their debug sections, each linked to its
# debug file in the -debug zip beside the zip by name and CRC-32.
check "the debug zip holds one debug file for each program" \
  [ "$(unzip -Z1 "$debug_zip" | grep -v '/$' | LC_ALL=C sort | paste -sd' ')" = \
  "$name-debug/MARVEX.DLL.debug $name-debug/TCUDVNT.dll.debug $name-debug/tcudv.exe.debug" ]
unzip -q "$debug_zip" -d "$work/unpacked"
# debug_link FILE: the name and the CRC-32 its .gnu_debuglink holds, as "NAME crc":
# the name, a NUL and padding to 4 bytes, then the CRC, little-endian.
objcopy=$(cmake_cache "$build_dir" CMAKE_OBJCOPY)
debug_link() {
  "$objcopy" --dump-section .gnu_debuglink="$work/link" "$1" "$work/link-dumped" &&
    printf '%s %08x\n' "$(head -c "$(($(stat -c %s "$work/link") - 4))" "$work/link" | tr -d '\0')" \
      "0x$(tail -c 4 "$work/link" | od -An -tx4 | tr -d ' ')"
}
for pair in "TCUDVNT.dll src/TCUDVNT.dll" "tools/tcudv.exe tools/host/tcudv.exe" \
  "tools/MARVEX.DLL tools/marvex/MARVEX.DLL"; do
  read -r packed built <<<"$pair"
  base=$(basename "$packed")
  sections() { "$objdump" -h "$1" | awk '$2 ~ /^\.debug_/ { print $2 }'; }
  check "$packed carries no debug sections" [ -z "$(sections "$top/$packed")" ]
  check "$base.debug carries the debug sections $packed had" \
    [ "$(sections "$work/unpacked/$name-debug/$base.debug")" = "$(sections "$build_dir/$built")" ]
  # The contents of every section the packed file has, but its debug link.
  contents() {
    local section options=()
    for section in $("$objdump" -h "$top/$packed" | awk '$1 ~ /^[0-9]+$/ && $2 != ".gnu_debuglink" { print $2 }'); do
      options+=(-j "$section")
    done
    "$objdump" -s "${options[@]}" "$1" | tail -n +3
  }
  check "$packed is the $built built, every section but the debug ones unchanged" \
    cmp -s <(contents "$top/$packed") <(contents "$build_dir/$built")
  crc=$(unzip -Z -v "$debug_zip" "$name-debug/$base.debug" | sed -n 's/^ *32-bit CRC value (hex): *//p')
  check "$packed links to $base.debug by name and CRC-32 ($crc)" \
    [ "$(debug_link "$top/$packed")" = "$base.debug $crc" ]
done
for pair in "TCUDVNT.def src/entry/TCUDVNT.def" "include/ldi.h include/ldi.h" "README.md README.md" \
  "LICENSE LICENSE" "TCUDV00.INT tests/windows/TCUDV00.INT" "docs/host-interface.md docs/host-interface.md" \
  "docs/windows.md docs/windows.md" "docs/serial-line.md docs/serial-line.md" "docs/tcudv.md docs/tcudv.md"; do
  read -r packed original <<<"$pair"
  check "$packed is the repository's $original" cmp -s "$top/$packed" "$source_dir/$original"
done
sums_cover_all() {
  [ "$(cd "$top" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)" = \
    "$(sed 's/^[0-9a-f]\{64\}  //' "$top/SHA256SUMS")" ]
}
check "SHA256SUMS names every other file of the zip" sums_cover_all
check "every checksum in SHA256SUMS holds" bash -c "cd '$top' && sha256sum --quiet -c SHA256SUMS"
check "the README's and the manuals' links resolve inside the zip" \
  bash "$source_dir/scripts/check_docs.sh" "$top"
check "the example initialisation file has CR LF line ends" \
  [ "$(grep -c $'\r$' "$top/TCUDV00.INT")" -eq "$(wc -l <"$top/TCUDV00.INT")" ]

check "the DLL passes the PE check" bash "$source_dir/tests/products/pe_check.sh" "$objdump" \
  "$top/TCUDVNT.dll" i386
for exe in tools/tcudv.exe tools/MARVEX.DLL; do
  check "$exe is 32-bit, as the DLL it goes with" \
    grep -q 'file format pei-i386' <("$objdump" -p "$top/$exe")
done
marvex_exports=$("$objdump" -p "$top/tools/MARVEX.DLL" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
  LC_ALL=C sort | paste -sd' ')
check "MARVEX.DLL exports err and MarvexSetSink ($marvex_exports)" \
  [ "$marvex_exports" = "MarvexSetSink err" ]
tool_imports=$("$objdump" -p "$top/tools/tcudv.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
  LC_ALL=C sort | paste -sd' ')
check "tcudv.exe needs no runtime DLLs ($tool_imports)" [ "$tool_imports" = "KERNEL32.dll msvcrt.dll" ]

sim_build() {
  cmake -S "$top/tools/simulator" -B "$work/sim-build" -G Ninja >"$work/sim-build.log" 2>&1 &&
    cmake --build "$work/sim-build" >>"$work/sim-build.log" 2>&1 &&
    "$work/sim-build/sim/tcudv-sim" --help >/dev/null
}
check "the simulator's source builds on its own and runs" sim_build

[ "$failures" -eq 0 ] || { echo "release_test: $failures failed"; exit 1; }
echo "release_test: $zip_file is sound"
