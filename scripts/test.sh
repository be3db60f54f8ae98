#!/usr/bin/env bash
# The one test command: installs what is missing, builds every target, runs every test.
# It installs with scripts/setup.sh test (Debian packages, qemu-i386 under
# /opt/tcudvnt-qemu, a binfmt_misc handler, the guest's kernel under
# build/guest-kernel), builds every preset into build/,
# writes the Debian package and the release zip into out/, and as root installs
# and removes the package tcudvnt (never replacing one installed before).
# The builds run one after another, each on every core; what waits on lines
# rather than the processor (the suites, the soak, the guest, wine) runs beside
# the builds that follow, its output shown when it ends (and kept in
# build/steps). At the end: each step's time, and the total.
# TCUDVNT_NO_32BIT=1 leaves out what needs 32-bit code to run here (the i386
# suite under qemu-i386, the wine run of the i686 DLL, the release zip that only
# a DLL which passed that run may go into), for a machine that cannot have it:
# not root, or no binfmt_misc. CI never sets it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"
# The steps' times and the total at the end, whatever the end; nothing left running.
trap 'steps_beside_stop; steps_table' EXIT

with_32bit=true
[ "${TCUDVNT_NO_32BIT:-}" != 1 ] || with_32bit=false
jobs=$(nproc)

# Every test ctest counted as skipped, with the reason it printed.
show_skips() {
  local log=build/$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '/: Skipped$/ { getline reason; next }
       /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print "skipped: " $4 ": " reason }' "$log"
}

# What computes runs niced: the processor goes first to the steps beside it,
# whose tests and soak time lines and would fail on a reply held up.
computing() { nice -n 10 "$@"; }

# build PRESET: configures and builds the preset.
build() {
  cmake --preset "$1" >/dev/null
  computing cmake --build --preset "$1" -j "$jobs"
}

# suite PRESET: the preset's tests (its test preset says how many at a time).
suite() {
  ctest --preset "$1"
  show_skips "$1"
}

# What uses the native build, beside the builds after it.
native_checks() {
  step "native: the tests"
  suite native
  step "guest: the driver on the kernel's 8250 and ftdi_sio drivers, in a qemu guest"
  bash tests/guest/guest_test.sh build/native
  step "install: cmake --install into a temporary prefix, used from there only"
  bash tests/install/install_test.sh build/native
  step "package: the Debian package, its files, lintian, dpkg -i, use, dpkg -r"
  bash tests/install/deb_test.sh build/native
  steps_table
}

# The DLLs under wine against the native simulator, and the release zip.
wine_checks() {
  step "wine: the 64-bit DLL under wine64 against the simulator"
  bash scripts/wine_test.sh build/mingw-x86_64 build/native
  if $with_32bit; then
    step "wine: the 32-bit DLL, the product, under wine32 and qemu-i386 against the simulator"
    bash scripts/wine_test.sh build/mingw-i686 build/native
    step "release: the zip of the DLL that passed the run, and the zip as unpacked under wine32"
    bash scripts/release.sh --no-build build/mingw-i686
    local version
    version=$(cmake_cache build/mingw-i686 CMAKE_PROJECT_VERSION)
    bash tests/release/unpacked_zip_test.sh "out/TCUDVNT-$version.zip" build/mingw-i686 build/native
  fi
  steps_table
}

step "layers: every include of src/ points down"
bash scripts/check_layers.sh

step "docs: every link of the README and docs/ leads somewhere"
bash scripts/check_docs.sh

step setup
bash scripts/setup.sh

step "format: every C++ file as .clang-format lays it out"
find include src tools tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 --dry-run --Werror

step "sanitize: configure, build (ASan and UBSan)"
build sanitize
step_beside "sanitize: the tests under ASan and UBSan, then the soak" bash scripts/hardening.sh sanitize soak

step "native: configure, build"
build native
step_beside "native: the tests, the guest, install, package" native_checks

if $with_32bit; then
  step "linux-i386: configure, build"
  build linux-i386
  step_beside "linux-i386: the tests under qemu-i386" suite linux-i386
else
  step "32-bit runs OFF (TCUDVNT_NO_32BIT=1): no i386 suite, no wine run of the i686 DLL, no release zip"
fi

for preset in mingw-i686 mingw-x86_64; do
  step "$preset: configure, build, test"
  computing cmake --workflow --preset "$preset"
  show_skips "$preset"
done
step_beside "wine: the DLLs, the release zip" wine_checks

step "line mutants: each deliberate change of the line's rules fails a test"
computing bash scripts/line_mutants.sh

step "fuzz: configure, build, each target for ${FUZZ_SECONDS:-30} s"
computing bash scripts/hardening.sh fuzz

step_join "wine: the DLLs, the release zip"
step_join "native: the tests, the guest, install, package"
if $with_32bit; then step_join "linux-i386: the tests under qemu-i386"; fi
step_join "sanitize: the tests under ASan and UBSan, then the soak"
