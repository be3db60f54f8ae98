#!/usr/bin/env bash
# The one test command: installs what is missing, builds every target, runs every test.
# It installs with scripts/setup.sh test (Debian packages, qemu-i386 under
# /opt/tcudvnt-qemu, a binfmt_misc handler, the guest's kernel under
# build/guest-kernel), builds every preset into build/,
# writes the Debian package and the release zip into out/, and as root installs
# and removes the package tcudvnt (never replacing one installed before).
# TCUDVNT_NO_32BIT=1 leaves out what needs 32-bit code to run here (the i386
# suite under qemu-i386, the wine run of the i686 DLL, the release zip that only
# a DLL which passed that run may go into), for a machine that cannot have it:
# not root, or no binfmt_misc. CI never sets it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"
# The steps' times and the total, at the end, whatever the end.
trap steps_table EXIT

with_32bit=true
[ "${TCUDVNT_NO_32BIT:-}" != 1 ] || with_32bit=false

# Every test ctest counted as skipped, with the reason it printed.
show_skips() {
  local log=build/$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '/: Skipped$/ { getline reason; next }
       /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print "skipped: " $4 ": " reason }' "$log"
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

presets=(native)
$with_32bit && presets+=(linux-i386)
presets+=(mingw-i686 mingw-x86_64)
for preset in "${presets[@]}"; do
  step "$preset: configure, build, test"
  cmake --workflow --preset "$preset"
  show_skips "$preset"
done

step "line mutants: each deliberate change of the line's rules fails a test"
bash scripts/line_mutants.sh

step "guest: the driver on the kernel's 8250 and ftdi_sio drivers, in a qemu guest"
bash tests/guest/guest_test.sh build/native

step "install: cmake --install into a temporary prefix, used from there only"
bash tests/install/install_test.sh build/native

step "package: the Debian package, its files, lintian, dpkg -i, use, dpkg -r"
bash tests/install/deb_test.sh build/native

step "wine: the 64-bit DLL under wine64 against the simulator"
bash scripts/wine_test.sh build/mingw-x86_64 build/native

if $with_32bit; then
  step "wine: the 32-bit DLL, the product, under wine32 and qemu-i386 against the simulator"
  bash scripts/wine_test.sh build/mingw-i686 build/native

  step "release: the zip of the DLL that passed the run, and the zip as unpacked under wine32"
  bash scripts/release.sh --no-build build/mingw-i686
  version=$(cmake_cache build/mingw-i686 CMAKE_PROJECT_VERSION)
  bash tests/release/unpacked_zip_test.sh "out/TCUDVNT-$version.zip" build/mingw-i686 build/native
else
  step "32-bit runs OFF (TCUDVNT_NO_32BIT=1): no i386 suite, no wine run of the i686 DLL, no release zip"
fi

step "hardening: sanitizers, fuzzers, soak"
bash scripts/hardening.sh
