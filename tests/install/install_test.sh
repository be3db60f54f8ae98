#!/usr/bin/env bash
# What `cmake --install` of a native build gives, used from the installed files
# only: the tools run from a temporary prefix with the build tree out of their
# reach (no path into it in them, PATH the prefix's bin alone), tcudv finds the
# installed driver by itself, reads against the installed simulator; hosts link
# the driver through find_package and pkg-config; the man pages render without
# warnings and are those the installed tools' --help make; the completion
# scripts load. It installs into a temporary prefix, removed at the end, and
# changes nothing else.
# Usage: tests/install/install_test.sh [BUILD_DIR]   (default build/native, built)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
build=$(realpath -m "${1:-$root/build/native}")

work=$(mktemp -d)
cleanup() {
  sim_stop
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
bin=$prefix/bin
libdir=$(dirname "$(find "$prefix" -name 'libtcudvnt.so.1' -print -quit)")
version=$(cmake_cache "$build" CMAKE_PROJECT_VERSION)

installed() { [ -e "$prefix/$1" ]; }
for file in bin/tcudv bin/tcudv-sim include/ldi.h share/man/man1/tcudv.1.gz share/man/man1/tcudv-sim.1.gz \
  share/bash-completion/completions/tcudv share/bash-completion/completions/tcudv-sim \
  share/doc/tcudvnt/README.md share/doc/tcudvnt/LICENSE share/doc/tcudvnt/copyright \
  share/doc/tcudvnt/docs/tcudv.md; do
  check "installs $file" installed "$file"
done
soname() { readelf -d "$libdir/libtcudvnt.so.$version" | grep -q 'SONAME.*\[libtcudvnt\.so\.1\]'; }
check "libtcudvnt.so.$version has the soname libtcudvnt.so.1" soname
check "libtcudvnt.so.1 and libtcudvnt.so link to it" \
  [ "$(readlink -f "$libdir/libtcudvnt.so")" = "$libdir/libtcudvnt.so.$version" ]
no_build_path() {
  ! readelf -d "$bin/tcudv" "$bin/tcudv-sim" "$libdir/libtcudvnt.so.$version" | grep -E 'R(UN)?PATH'
}
check "no installed program has a run path (into the build tree or elsewhere)" no_build_path

# The installed programs, from an empty folder, with the prefix's bin as the only PATH.
mkdir "$work/here"
run() { (cd "$work/here" && env -i PATH="$bin:/usr/bin:/bin" "$@"); }
run tcudv info >"$work/info.out" 2>&1 || true
check "tcudv info finds the installed driver by its soname without --driver" \
  grep -qxF "driver:          $libdir/libtcudvnt.so.1" "$work/info.out"
# A runtime-only install has no development link; the tool never needed it.
runtime_only() {
  mv "$libdir/libtcudvnt.so" "$work/dev-link"
  run tcudv info >"$work/runtime.out" 2>&1
  local status=$?
  mv "$work/dev-link" "$libdir/libtcudvnt.so"
  [ $status -eq 0 ] && grep -qxF "driver:          $libdir/libtcudvnt.so.1" "$work/runtime.out"
}
check "tcudv loads libtcudvnt.so.1 where the development link libtcudvnt.so is absent" runtime_only
mkdir -p "$work/alone/bin"
cp "$bin/tcudv" "$work/alone/bin/"
alone() {
  ! (cd "$work/here" && env -i "$work/alone/bin/tcudv" info >"$work/alone.out" 2>&1) &&
    grep -qF "cannot find the driver: no libtcudvnt.so.1 or libtcudvnt.so in $work/alone/bin/ or $work/alone/" "$work/alone.out"
}
if ldconfig -p | grep -q 'libtcudvnt\.so\.1 '; then
  echo "install_test: skipped the tcudv that finds no driver: the loader's cache has a libtcudvnt.so.1"
else
  check "a tcudv without a driver in reach says where it looked" alone
fi
on_search_path() {
  (cd "$work/here" && env -i LD_LIBRARY_PATH="$libdir" "$work/alone/bin/tcudv" info) 2>&1 |
    grep -qxF "driver:          $libdir/libtcudvnt.so.1"
}
check "a tcudv with no driver beside it or in ../lib takes the one on the loader's path" on_search_path
sim_start "$work/sim.out" "$work/sim.log" env -i PATH="$bin" tcudv-sim --nodes 1-2 --drift 0 ||
  { cat "$work/sim.log"; exit 1; }
read_ok() {
  run tcudv read "$sim_pty" 01SET 02TMP --timeout 200 >"$work/read.out" 2>&1 &&
    grep -qE '^01SET = -?[0-9.]+$' "$work/read.out" && grep -qE '^02TMP = -?[0-9.]+$' "$work/read.out"
}
check "tcudv read against the installed tcudv-sim" read_ok
sim_stop

# Hosts that link the driver.
find_package_host() {
  cmake -S "$root/tests/install/host" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    >"$work/host.log" 2>&1 && cmake --build "$work/host" >>"$work/host.log" 2>&1 &&
    LD_LIBRARY_PATH=$libdir "$work/host/host" >>"$work/host.log" 2>&1
}
check "a host links tcudvnt::tcudvnt from find_package(tcudvnt) and calls LdiMain" find_package_host
pkg_config_host() {
  # shellcheck disable=SC2046
  cc -o "$work/pc-host" "$root/tests/install/host/host.c" \
    $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs tcudvnt) >"$work/pc.log" 2>&1 &&
    LD_LIBRARY_PATH=$libdir "$work/pc-host" >>"$work/pc.log" 2>&1
}
check "a host links the driver with pkg-config --cflags --libs tcudvnt" pkg_config_host

# The man pages: rendered without a warning, and made from the installed tools' --help.
for page in tcudv tcudv-sim; do
  file=$prefix/share/man/man1/$page.1.gz
  renders() { [ -z "$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)" ] && [ -n "$(man -l "$1" 2>/dev/null)" ]; }
  check "man -l renders $page(1) without warnings" renders "$file"
  narrow() { [ -z "$(MANWIDTH=80 man -l "$1" 2>/dev/null | awk 'length($0) > 80')" ]; }
  check "$page(1) keeps within 80 columns" narrow "$file"
  named() { zcat "$1" | sed -n '/^\.SH NAME$/{n;p;}' | grep -qE "^$2 \\\\- .*[^ ,]$"; }
  check "$page(1) has its whole summary on the NAME line" named "$file" "$page"
  titled() { zcat "$1" | head -n1 | grep -qE "^\.TH ${2^^} 1 "; }
  check "$page(1) is titled ${page^^}" titled "$file" "$page"
  check "$page(1) names SIGHUP among the signals that end it" bash -c "zcat '$file' | grep -q SIGHUP"
  commands=()
  [ "$page" = tcudv ] && commands=(info read write poll scan timing gates ports)
  see=tcudv-sim\(1\)
  [ "$page" = tcudv ] || see=tcudv\(1\)
  current() {
    cmp -s <(zcat "$file") <(bash "$root/scripts/man_page.sh" "$bin/$page" "$page" "$version" "$see" "${commands[@]}")
  }
  check "$page(1) says what the installed $page --help says" current
done

# The completion scripts: they load, and complete.
completion=$prefix/share/bash-completion/completions
for tool in tcudv tcudv-sim; do
  check "completion of $tool has no syntax error" bash -n "$completion/$tool"
  check "completion of $tool registers (complete -p $tool)" \
    bash -c "source '$completion/$tool' && complete -p $tool >/dev/null"
done
completes() {
  local expected=$1
  shift
  [ "$(bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tcudv; printf "%s\n" "${COMPREPLY[@]}"' \
    "$completion/tcudv" "$@" | LC_ALL=C sort | paste -sd' ')" = "$expected" ]
}
check "completes the commands" completes "gates info poll ports read scan timing write" tcudv ""
check "completes the trace options" \
  completes "--trace --trace-file" tcudv timing /dev/ttyUSB0 --tr
check "timing takes no --format" completes "" tcudv timing /dev/ttyUSB0 --fo
check "completes a gate's mnemonic" completes "01SEM 01SET 01SP2" tcudv read /dev/ttyUSB0 01s
check "completes an option of write" completes "--verify --version" tcudv write --ver
check "completes OST with its digit, never a gate without one" \
  completes "05OST0 05OST1 05OST2 05OST3" tcudv read /dev/ttyUSB0 05OS
# bash breaks a word at "=": "--format=j" comes as "--format", "=" and "j".
check "completes the value of --format=" completes "csv json text" tcudv read --format = ""
check "completes the value of --format=j" completes "json" tcudv read --format = j
check "counts the port after --format=json" completes "01SEM 01SET 01SP2" tcudv read --format = json /dev/ttyUSB0 01s
touch "$work/tcu0"
check "completes any path as the port (a simulator's link)" completes "$work/tcu0" tcudv read "$work/tc"
mnemonics() {
  [ "$(sed -n 's/^_tcudv_mnemonics="\(.*\)"$/\1/p' "$completion/tcudv")" = \
    "$(sed -n 's/^ *{"\([A-Z0-9]\{3\}\)",.*/\1/p' "$root/src/base/parameter_table.cpp" | paste -sd' ')" ]
}
check "completion knows the driver's 28 mnemonics" mnemonics

check_summary install_test
[ "$failures" -eq 0 ]
