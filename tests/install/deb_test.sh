#!/usr/bin/env bash
# The Debian package of a native build: cpack makes tcudvnt_<version>_<arch>.deb,
# dpkg-deb shows its files and dependencies, lintian finds no error in it; then,
# as root and only when no package named tcudvnt is installed (one is never
# replaced), dpkg -i installs it, tcudv and tcudv-sim work from PATH, the man
# page and the completion are where man and bash look, and dpkg -r removes it all.
# Usage: tests/install/deb_test.sh [BUILD_DIR [OUTPUT_DIR]]
#   BUILD_DIR   the native build, built (default build/native)
#   OUTPUT_DIR  where the .deb stays (default out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
build=$(realpath -m "${1:-$root/build/native}")
output=$(realpath -m "${2:-$root/out}")

version=$(cmake_cache "$build" CMAKE_PROJECT_VERSION)
deb=$output/tcudvnt_${version}_$(dpkg --print-architecture).deb
work=$(mktemp -d)
installed_here=false
cleanup() {
  sim_stop
  if $installed_here; then dpkg -r tcudvnt >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$output"
rm -f "$deb"
(cd "$build" && cpack -G DEB -B "$work/cpack") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
mv "$work/cpack/$(basename "$deb")" "$deb" || { cat "$work/cpack.log"; exit 1; }
echo "deb_test: $deb"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
holds() { grep -qxF "$1" "$work/files"; }
for file in /usr/bin/tcudv /usr/bin/tcudv-sim /usr/lib/libtcudvnt.so.1 /usr/include/ldi.h \
  /usr/lib/pkgconfig/tcudvnt.pc /usr/lib/cmake/tcudvnt/tcudvntConfig.cmake \
  /usr/share/man/man1/tcudv.1.gz /usr/share/man/man1/tcudv-sim.1.gz \
  /usr/share/bash-completion/completions/tcudv /usr/share/bash-completion/completions/tcudv-sim \
  /usr/share/doc/tcudvnt/copyright /usr/share/doc/tcudvnt/docs/tcudv.md; do
  check "the package holds $file" holds "$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$1"; }
for package in libc6 libstdc++6 libgcc-s1; do
  check "it depends on $package ($depends)" depends_on "$package"
done
check "its copyright is the MIT licence" \
  bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xO ./usr/share/doc/tcudvnt/copyright | grep -q '^MIT License'"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/  lintian: /' || true
check "lintian finds no error" bash -c "! grep -q '^E: ' '$work/lintian.log'"

# dpkg -i, use, dpkg -r.
if [ "$(id -u)" -ne 0 ]; then
  echo "deb_test: skipped dpkg -i and dpkg -r: not root"
elif package_installed tcudvnt; then
  echo "deb_test: skipped dpkg -i and dpkg -r: a package tcudvnt is installed already ($(dpkg-query -W -f='${Version}' tcudvnt)), and is not replaced"
else
  installed_here=true
  check "dpkg -i installs it" dpkg -i "$deb"
  check "tcudv --version from PATH" bash -c "cd / && tcudv --version | grep -qxF 'tcudv $version'"
  check "tcudv finds /usr/lib/libtcudvnt.so.1 by itself, by its soname" \
    bash -c "cd / && tcudv info | grep -qxF 'driver:          /usr/lib/libtcudvnt.so.1'"
  check "man tcudv shows the page" bash -c "man -P cat tcudv 2>/dev/null | grep -q 'tcudv read'"
  check "bash finds the completion where bash-completion looks" \
    test -f /usr/share/bash-completion/completions/tcudv
  sim_start "$work/sim.out" "$work/sim.log" tcudv-sim --nodes 1-3 --drift 0 ||
    { cat "$work/sim.log"; exit 1; }
  check "tcudv read against tcudv-sim, both from PATH" \
    bash -c "cd / && tcudv read '$sim_pty' 01SET 03TMP --timeout 200 | grep -qE '^03TMP = -?[0-9.]+$'"
  sim_stop
  check "dpkg -r removes it" dpkg -r tcudvnt
  installed_here=false
  gone() { [ ! -e /usr/bin/tcudv ] && [ ! -e /usr/lib/libtcudvnt.so.1 ] && ! ldconfig -p | grep -q libtcudvnt; }
  check "nothing of it is left" gone
fi

check_summary deb_test
[ "$failures" -eq 0 ]
