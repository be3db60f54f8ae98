#!/usr/bin/env bash
# Installs and registers what one purpose needs, only what is missing, and
# says what it does.
#
# Usage: scripts/setup.sh [PURPOSE]
#   native  the demo and a native build without tests: the compiler, CMake and
#           Ninja; nothing 32-bit, no wine, nothing outside the package manager
#   bench   the benchmarks (scripts/bench.sh): the native toolchain, Google
#           Benchmark, libmodbus (the comparison) and strace (the system-call count)
#   guest   the guest test (tests/guest/guest_test.sh): qemu-system-x86,
#           busybox-static and python3, and Debian's kernel image
#           (linux-image-<version>-amd64, as linux-image-amd64 names it),
#           fetched with apt-get download and unpacked into
#           $TCUDVNT_GUEST_KERNEL_DIR (default build/guest-kernel), never
#           installed: its vmlinuz and the USB modules the guest loads
#   test    (the default) everything the test command needs:
#           - the Debian packages (with the i386 architecture for wine32 and
#             the -m32 suite), and the guest purpose's;
#           - qemu-user 10 from the archive's bookworm-backports suite, unpacked
#             into $TCUDVNT_QEMU_DIR (default /opt/tcudvnt-qemu), never
#             installed: Debian 12's own qemu 7.2 runs plain i386 programs but
#             is far too slow for wine;
#           - a binfmt_misc handler that runs i386 ELF programs with that
#             qemu-i386, because this kernel runs no 32-bit code by itself.
# TCUDVNT_NO_32BIT=1 leaves out everything 32-bit of the test purpose (for a
# machine that cannot have it: not root, or no binfmt_misc); the test command
# then skips the 32-bit runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"

qemu_dir=${TCUDVNT_QEMU_DIR:-/opt/tcudvnt-qemu}
qemu=$qemu_dir/root/usr/bin/qemu-i386
qemu_major=10
binfmt=/proc/sys/fs/binfmt_misc
# The i386 ELF magic and mask of qemu's scripts/qemu-binfmt-conf.sh: 32-bit,
# little-endian, executable or shared object, machine 3.
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

native_packages=(cmake ninja-build g++)
# qemu with TCG runs the guest; busybox is its userland; python3 reads qemu's
# trace and USB capture.
guest_packages=(qemu-system-x86 busybox-static python3)
kernel_dir=${TCUDVNT_GUEST_KERNEL_DIR:-$root/build/guest-kernel}
# The guest's modules, dependencies first: the xHCI controller and the FTDI
# driver. The 8250 driver is built into Debian's kernel.
guest_modules=(usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio)

say() { echo "setup: $*"; }
is_root() { [ "$(id -u)" -eq 0 ]; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# A scratch folder for a download, removed at exit.
state=
trap 'rm -rf "${state:-}"' EXIT

# choose_purpose PURPOSE: sets packages, with_32bit and with_kernel.
choose_purpose() {
  with_kernel=false
  case $1 in
    native)
      packages=("${native_packages[@]}")
      with_32bit=false
      ;;
    bench)
      packages=("${native_packages[@]}" libbenchmark-dev libmodbus-dev strace)
      with_32bit=false
      ;;
    guest)
      packages=("${guest_packages[@]}")
      with_32bit=false
      with_kernel=true
      ;;
    test)
      with_kernel=true
      packages=(
        "${native_packages[@]}" "${guest_packages[@]}" make pkg-config
        libgtest-dev libgmock-dev googletest libbenchmark-dev
        g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
        binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
        wine64
        clang-14 libclang-rt-14-dev clang-format-14
        zip unzip locales
        dpkg-dev file lintian man-db
        tmux
      )
      with_32bit=true
      if [ "${TCUDVNT_NO_32BIT:-}" = 1 ]; then
        with_32bit=false
        say "TCUDVNT_NO_32BIT=1: nothing 32-bit (no wine32, no multilib, no qemu, no binfmt handler)"
      else
        packages+=(gcc-multilib g++-multilib wine32:i386 libgtest-dev:i386 libgmock-dev:i386)
      fi
      ;;
    *) die "usage: scripts/setup.sh [native|bench|guest|test]" ;;
  esac
  if $with_32bit; then
    die_hint="on a machine that cannot have the 32-bit runs, TCUDVNT_NO_32BIT=1 turns them off"
  fi
}

# ---- Debian packages --------------------------------------------------------

install_packages() {
  local need_update=false missing=() package plan new upgrades
  if $with_32bit && ! dpkg --print-foreign-architectures | grep -qx i386; then
    is_root || die "not root: cannot add the i386 architecture (dpkg --add-architecture i386)"
    say "adding the i386 architecture (dpkg --add-architecture i386) for wine32 and the -m32 suite"
    dpkg --add-architecture i386
    need_update=true
  fi

  for package in "${packages[@]}"; do
    package_installed "$package" || missing+=("$package")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "every package is present"
    return
  fi

  say "installing ${missing[*]}"
  is_root || die "not root: cannot install ${missing[*]} (apt-get install ${missing[*]})"
  lists() { find /var/lib/apt/lists -maxdepth 1 -name "*$1" -print -quit; }
  if $need_update || [ -z "$(lists _Packages*)" ] || { $with_32bit && [ -z "$(lists _binary-i386_Packages*)" ]; }; then
    apt_get update -q
  fi
  # What apt will do, said before it does it: the new packages with their
  # dependencies, and any installed package it must upgrade for them.
  plan=$(apt_get -s install --no-install-recommends "${missing[@]}" 2>/dev/null || true)
  new=$(sed -n 's/^Inst \([^ ]*\) (.*/\1/p' <<<"$plan" | paste -sd' ')
  upgrades=$(sed -n 's/^Inst \([^ ]*\) \[\([^]]*\)\] (\([^ ]*\).*/\1 \2 -> \3/p' <<<"$plan")
  [ -z "$new" ] || say "with their dependencies, $(wc -w <<<"$new") new packages: $new"
  if [ -n "$upgrades" ]; then
    # wine32's libraries are Multi-Arch: same: their amd64 and i386 halves must
    # have one version, so on an image behind the archive apt upgrades the
    # amd64 halves already installed. Expected; named here so that it is no surprise.
    if $with_32bit; then
      say "this also upgrades installed packages, expected: the amd64 halves of Multi-Arch: same"
      say "packages follow their new i386 halves to the archive's version:"
    else
      say "this also upgrades installed packages that the new ones need at the archive's version:"
    fi
    sed 's/^/setup:   /' <<<"$upgrades"
  fi
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# ---- the guest's kernel ---------------------------------------------------------

# The kernel package linux-image-amd64 depends on, empty when no list names it.
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^ ]*-amd64\)$/\1/p' | head -n1
}

install_guest_kernel() {
  local package module file
  if [ -f "$kernel_dir/vmlinuz" ] && [ -f "$kernel_dir/package" ]; then
    say "the guest's kernel $(cat "$kernel_dir/package") is in $kernel_dir"
    return
  fi
  package=$(kernel_package)
  if [ -z "$package" ]; then
    is_root || die "not root: no package list names the kernel linux-image-amd64 depends on (apt-get update)"
    apt_get update -q
    package=$(kernel_package)
  fi
  [ -n "$package" ] || die "linux-image-amd64 names no linux-image-*-amd64 package"
  say "the guest's kernel goes into $kernel_dir, unpacked, not installed: $package (its vmlinuz, and the modules ${guest_modules[*]})"
  state=$(mktemp -d)
  (cd "$state" && apt_get -o APT::Sandbox::User=root download -q "$package") ||
    die "apt-get download $package failed"
  dpkg-deb -x "$state"/"$package"_*.deb "$state/root"
  rm -rf "$kernel_dir.new"
  mkdir -p "$kernel_dir.new/modules"
  cp "$state"/root/boot/vmlinuz-* "$kernel_dir.new/vmlinuz"
  for module in "${guest_modules[@]}"; do
    file=$(find "$state/root/lib/modules" -name "$module.ko*" -print -quit)
    [ -n "$file" ] || die "$package has no module $module"
    cp "$file" "$kernel_dir.new/modules/"
  done
  cp "$state/root/usr/share/doc/$package/copyright" "$kernel_dir.new/copyright"
  echo "$package" >"$kernel_dir.new/package"
  printf '%s\n' "${guest_modules[@]}" >"$kernel_dir.new/modules/order"
  rm -rf "$kernel_dir" "$state"
  mv "$kernel_dir.new" "$kernel_dir"
  say "the guest's kernel $package is in $kernel_dir"
}

# ---- qemu-user from bookworm-backports ----------------------------------------

qemu_version() { "$qemu" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9.]*\).*/\1/p'; }

# The Debian archive this machine installs from: the first source that carries
# the release's own suite, from deb822 .sources files or the one-line list.
debian_uri() {
  local codename=$1 file
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      awk -v suite="$codename" '
        function stanza() {
          if (!done && uri != "" && deb && found) { print uri; done = 1 }
          uri = ""; deb = 0; found = 0
        }
        /^[[:space:]]*$/ { stanza(); next }
        /^[[:space:]]*#/ { next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
        tolower($1) == "uris:" { uri = $2 }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
        END { stanza() }' "$file"
    done
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
      sed 's/\[[^]]*\]//' | awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2 }'
  } | awk 'NR == 1'
}

# Sets qemu_unpacked when it put a new qemu-i386 in place.
qemu_unpacked=false
install_qemu() {
  local codename uri keyring private deb
  if [ -x "$qemu" ] && [ "$(qemu_version | cut -d. -f1)" = "$qemu_major" ]; then
    say "qemu-i386 $(qemu_version) is present in $qemu_dir"
    return
  fi
  is_root || die "not root: cannot put qemu-user $qemu_major into $qemu_dir"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release: which Debian is this?"
  uri=$(debian_uri "$codename")
  [ -n "$uri" ] || die "no Debian source for $codename in /etc/apt/sources.list or /etc/apt/sources.list.d"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  [ -f "$keyring" ] || die "no $keyring (package debian-archive-keyring)"
  say "qemu-user $qemu_major goes into $qemu_dir, unpacked, not installed: Debian 12's qemu 7.2 is far too slow for wine32"
  say "fetching qemu-user from $codename-backports of $uri into $qemu_dir (a private apt state; the system's sources stay as they are)"
  state=$(mktemp -d)
  mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial" "$state/download"
  echo "deb [signed-by=$keyring] $uri $codename-backports main" >"$state/sources.list"
  private=(-o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
    -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache" -o "APT::Sandbox::User=root")
  apt_get "${private[@]}" update -q >"$state/update.log" 2>&1 ||
    { cat "$state/update.log" >&2; die "apt-get update of $codename-backports failed"; }
  (cd "$state/download" && apt_get "${private[@]}" download -q "qemu-user/$codename-backports") ||
    die "apt-get download qemu-user/$codename-backports failed"
  deb=$(find "$state/download" -name 'qemu-user_*.deb' -print -quit)
  [ -n "$deb" ] || die "apt-get download left no qemu-user package"
  # Only qemu-i386 of the package is needed, and its copyright.
  say "unpacking qemu-i386 of $(basename "$deb") into $qemu_dir/root"
  dpkg-deb -x "$deb" "$state/unpacked"
  mkdir -p "$qemu_dir"
  rm -rf "$qemu_dir/root.new"
  mkdir -p "$qemu_dir/root.new/usr/bin" "$qemu_dir/root.new/usr/share/doc/qemu-user"
  cp -p "$state/unpacked/usr/bin/qemu-i386" "$qemu_dir/root.new/usr/bin/"
  cp -p "$state/unpacked/usr/share/doc/qemu-user/copyright" "$qemu_dir/root.new/usr/share/doc/qemu-user/"
  rm -rf "$qemu_dir/root" "$state"
  mv "$qemu_dir/root.new" "$qemu_dir/root"
  qemu_unpacked=true
  [ "$(qemu_version | cut -d. -f1)" = "$qemu_major" ] ||
    die "$qemu is not qemu $qemu_major: $("$qemu" --version 2>&1 | head -n1)"
  say "qemu-i386 $(qemu_version) is in $qemu_dir"
}

# ---- the binfmt_misc handler ---------------------------------------------------

binfmt_registered() {
  local entry=$binfmt/qemu-i386
  [ -f "$entry" ] && grep -qx enabled "$entry" && grep -qx "interpreter $qemu" "$entry" &&
    grep -q '^flags: .*F' "$entry"
}

register_binfmt() {
  local entry=$binfmt/qemu-i386
  if [ ! -e "$binfmt/register" ]; then
    is_root || die "not root: binfmt_misc is not mounted on $binfmt, and only root can mount it"
    say "mounting binfmt_misc on $binfmt, where the handler for i386 programs is registered"
    mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
      die "binfmt_misc cannot be mounted on $binfmt here: no handler for i386 programs"
  fi
  # With flag F the kernel keeps the file it opened at registration: a qemu
  # unpacked anew takes effect only when registered again.
  if binfmt_registered && ! $qemu_unpacked; then
    say "i386 programs run with $qemu (binfmt_misc handler qemu-i386)"
    return
  fi
  is_root || die "not root: cannot register $qemu for i386 programs in $binfmt"
  if [ -f "$entry" ]; then
    say "replacing the binfmt_misc handler qemu-i386 ($(sed -n 's/^interpreter //p' "$entry"))"
    echo -1 >"$entry"
  fi
  say "registering $qemu for i386 ELF programs (binfmt_misc handler qemu-i386, flag F): this kernel runs no 32-bit code, and wine32 and the -m32 suite are 32-bit"
  printf '%s' ":qemu-i386:M::$i386_magic:$i386_mask:$qemu:F" >"$binfmt/register" ||
    die "the binfmt_misc handler could not be registered"
  binfmt_registered || die "the binfmt_misc handler qemu-i386 is not as registered: $(cat "$entry")"
}

# The proof: wine32's loader, an i386 program, starts.
check_i386_runs() {
  /usr/lib/wine/wine --version >/dev/null 2>&1 ||
    die "/usr/lib/wine/wine (i386) does not run although qemu-i386 is registered"
  say "i386 programs run: $(/usr/lib/wine/wine --version)"
}

choose_purpose "${1:-test}"
install_packages
if $with_kernel; then install_guest_kernel; fi
if $with_32bit; then
  install_qemu
  register_binfmt
  check_i386_runs
fi
