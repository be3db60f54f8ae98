#!/usr/bin/env bash
# The driver on two of the kernel's own serial drivers, in a minimal Linux
# guest under qemu-system-x86_64 (TCG): a 16550 UART (the 8250 driver,
# /dev/ttyS1) and qemu's FTDI FT232 on an xHCI controller (ftdi_sio,
# /dev/ttyUSB0). The host side of each is a pseudo-terminal that tcudv-sim
# serves. In the guest, tcudv and libtcudvnt.so of the build run as built,
# with their shared libraries and loader copied from this machine: no preload,
# no shim. Through each port: a read of several gates, a write read back, a
# silent node, a scan, and a poll at 9600 and at 2400 baud. RTS is measured
# around every frame from qemu's side: the 16550's modem-control writes in
# qemu's trace, the FT232's SET_MODEM_CTRL requests in its USB capture; and
# how long the 16550's receive FIFO holds the first byte of a reply.
#
# Usage: tests/guest/guest_test.sh [BUILD_DIR]   (default build/native, built)
# Runs scripts/setup.sh guest first (qemu, busybox, python3, Debian's kernel
# into build/guest-kernel). Skips, saying why, where qemu cannot run. Keeps its
# files in BUILD_DIR/guest: the console, the trace, the capture, the
# simulators' logs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
build=$(realpath -m "${1:-$root/build/native}")
kernel_dir=${TCUDVNT_GUEST_KERNEL_DIR:-$root/build/guest-kernel}
here=$root/tests/guest

skip() {
  echo "guest: skipped: $*"
  exit 0
}

[ "$(uname -m)" = x86_64 ] ||
  skip "the guest is an x86_64 machine that runs this build's binaries; this machine is $(uname -m)"
if [ "$(id -u)" -ne 0 ]; then
  for tool in qemu-system-x86_64 busybox python3; do
    command -v "$tool" >/dev/null || skip "no $tool, and only root can install it (scripts/setup.sh guest)"
  done
  [ -f "$kernel_dir/vmlinuz" ] || skip "no guest kernel in $kernel_dir, and only root can fetch it (scripts/setup.sh guest)"
fi
bash "$root/scripts/setup.sh" guest
for file in tools/host/tcudv tools/host/libtcudvnt.so tools/sim/tcudv-sim; do
  [ -e "$build/$file" ] || die "no $build/$file: build the native preset first"
done

work=$build/guest
rm -rf "$work"
mkdir -p "$work"
qemu_pid=
sims=()
cleanup() {
  local pid
  for pid in "${sims[@]}"; do
    sim_pid=$pid
    sim_stop
  done
  if [ -n "$qemu_pid" ]; then
    kill "$qemu_pid" 2>/dev/null || true
    wait "$qemu_pid" 2>/dev/null || true
  fi
  rm -rf "$work/initramfs"
}
trap cleanup EXIT

# qemu runs here when a machine without devices starts and keeps running.
qemu=(qemu-system-x86_64 -accel tcg -machine pc -m 256 -nodefaults -display none -no-reboot)
"${qemu[@]}" -S -monitor none >"$work/probe.log" 2>&1 &
probe=$!
sleep 2
if ! kill -0 "$probe" 2>/dev/null; then
  wait "$probe" || true
  skip "qemu-system-x86_64 cannot run here: $(tail -n1 "$work/probe.log")"
fi
kill "$probe"
wait "$probe" 2>/dev/null || true

# ---- the initramfs: busybox, the init, the tools with their libraries, the modules

image=$work/initramfs
mkdir -p "$image"/{bin,dev,proc,sys,tmp,opt/tcudvnt,lib/modules}
cp "$(command -v busybox)" "$image/bin/busybox"
cp "$here/init.sh" "$image/init"
chmod 755 "$image/init"
cp "$build/tools/host/tcudv" "$image/opt/tcudvnt/tcudv"
cp -L "$build/tools/host/libtcudvnt.so" "$image/opt/tcudvnt/libtcudvnt.so"
libraries=$( (ldd "$build/tools/host/tcudv" && ldd "$build/tools/host/libtcudvnt.so") |
  awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' | sort -u)
for library in $libraries; do
  mkdir -p "$image$(dirname "$library")"
  cp -L "$library" "$image$library"
done
cp "$kernel_dir"/modules/* "$image/lib/modules/"
(cd "$image" && find . | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$work/initramfs.gz"

# ---- the guest, and a simulator on each of its two lines

echo "guest: $(cat "$kernel_dir/package") under $(qemu-system-x86_64 --version | head -n1)"
started=$SECONDS
"${qemu[@]}" -kernel "$kernel_dir/vmlinuz" -initrd "$work/initramfs.gz" \
  -append "console=ttyS0,115200 quiet panic=-1" \
  -chardev file,id=console,path="$work/console.log" -device isa-serial,chardev=console,index=0 \
  -chardev pty,id=uart -device isa-serial,chardev=uart,index=1 \
  -device qemu-xhci,id=xhci -chardev pty,id=ftdi \
  -device usb-serial,bus=xhci.0,chardev=ftdi,always-plugged=on,pcap="$work/ft232.pcap" \
  -trace serial_write -trace serial_read -D "$work/trace.log" -msg timestamp=on \
  >"$work/qemu.out" 2>"$work/qemu.err" &
qemu_pid=$!

# qemu names each pseudo-terminal as it makes it.
line_of() { sed -n "s/^char device redirected to \(.*\) (label $1)\$/\1/p" "$work/qemu.out"; }
for _ in $(seq 100); do
  [ -n "$(line_of uart)" ] && [ -n "$(line_of ftdi)" ] && break
  kill -0 "$qemu_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$(line_of uart)" ] && [ -n "$(line_of ftdi)" ] ||
  die "qemu made no pseudo-terminals: $(cat "$work/qemu.out" "$work/qemu.err")"
for line in uart ftdi; do
  sim_start "$work/sim-$line.out" "$work/sim-$line.err" "$build/tools/sim/tcudv-sim" \
    --device "$(line_of "$line")" --nodes 1-3,5 --silent 5 --log-file "$work/sim-$line.log" ||
    die "tcudv-sim did not start on $(line_of "$line"): $(cat "$work/sim-$line.err")"
  sims+=("$sim_pid")
done

# A guest that hangs is ended: the whole run takes well under a minute.
for _ in $(seq 1800); do
  kill -0 "$qemu_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$qemu_pid" 2>/dev/null; then
  kill "$qemu_pid"
  wait "$qemu_pid" 2>/dev/null || true
  qemu_pid=
  die "the guest was still running after 180 s, and was ended; its console: $(tr -d '\r' <"$work/console.log" | tail -n20)"
fi
wait "$qemu_pid" || die "qemu failed: $(tail -n5 "$work/qemu.err")"
qemu_pid=
echo "guest: booted, ran its cases and powered off in $((SECONDS - started)) s"

# ---- what the guest ran

# The console's lines end in CR LF.
console=$work/console.txt
tr -d '\r' <"$work/console.log" >"$console"
grep -q '^@@done' "$console" || die "the guest did not finish: $(tail -n20 "$console")"
if grep -q '^@@fatal' "$console"; then
  sed -n 's/^@@\(fatal\|dmesg\) //p' "$console" >&2
  die "the guest could not set up its lines"
fi
sed -n 's/^@@\(up\|uart\) /guest: /p' "$console"

# The output, error output, exit code or seconds of a case.
output() { awk -v name="$1" '/^@@case / { on = $2 == name; next } on && sub(/^@@out /, "")' "$console"; }
errors() { awk -v name="$1" '/^@@case / { on = $2 == name; next } on && sub(/^@@err /, "")' "$console"; }
exit_code() { awk -v name="$1" '$1 == "@@case" && $2 == name { print $3 }' "$console"; }
seconds() { awk -v name="$1" '$1 == "@@case" && $2 == name { printf "%.1f", $4 / 100 }' "$console"; }

has() { grep -qxF -- "$2" <<<"$1"; }
# ran NAME CODE [LINE...]: the case exited with CODE, printed each LINE, and
# abandoned no frame.
ran() {
  local name=$1 code=$2 out line
  shift 2
  out=$(output "$name")
  [ "$(exit_code "$name")" = "$code" ] || return 1
  for line in "$@"; do has "$out" "$line" || return 1; done
  ! errors "$name" | grep -q 'frame abandoned'
}
# Each gate of the read has a number.
read_values() {
  local out gate
  out=$(output "$1")
  for gate in 01TMP 01SET 02SET 03INT 02OST0; do
    grep -qE "^$gate = -?[0-9]" <<<"$out" || return 1
  done
}
# Both gates read three times, none failed.
polled() {
  ran "$1" 0 && output "$1" | grep -q '^01TMP: 3 reads, 0 failed' &&
    output "$1" | grep -q '^03TMP: 3 reads, 0 failed'
}

for port in ttyS1 ttyUSB0; do
  check_group=$port
  check "read of 5 gates, every value, in $(seconds "$port.read") s" ran "$port.read" 0
  check "the 5 values" read_values "$port.read"
  check "write 02SET=150 read back" ran "$port.write" 0 "02SET = 150: sent, read back 150.0"
  check "a new read of 02SET: 150.0" ran "$port.readback" 0 "150.0"
  check "silent node 05: no answer, exit 2" ran "$port.silent" 2 "05TMP: no answer from node 05 (3 tries)"
  check "scan 1-6: nodes 01 02 03, in $(seconds "$port.scan") s" ran "$port.scan" 0 "3 of 6 nodes answer: 01 02 03"
  check "poll at 9600 baud: 3 rounds, no failure" polled "$port.poll9600"
  check "poll at 2400 baud: 3 rounds, no failure" polled "$port.poll2400"
done
check_group=

# ---- RTS around the frames, from qemu's side

echo "guest: RTS around every frame, as qemu saw it"
check "16550 (ttyS1): RTS up under every byte, down after every frame" \
  python3 "$here/line_timing.py" rts 16550 "$work/trace.log"
check "FT232 (ttyUSB0): RTS up under every byte, down after every frame" \
  python3 "$here/line_timing.py" rts ft232 "$work/ft232.pcap"
echo "guest: when each reply's first byte reached the driver"
check "16550 (ttyS1): the replies found in the trace" \
  python3 "$here/line_timing.py" replies 16550 "$work/trace.log" "$work/sim-uart.log"
check "FT232 (ttyUSB0): the replies found in the capture" \
  python3 "$here/line_timing.py" replies ft232 "$work/ft232.pcap" "$work/sim-ftdi.log"

check_summary guest
if [ "$failures" -ne 0 ]; then
  echo "guest: the console, trace, capture and simulator logs are in $work" >&2
  exit 1
fi
