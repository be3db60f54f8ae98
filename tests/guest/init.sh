#!/bin/busybox sh
# The guest's /init: loads the USB serial stack, runs tcudv with the real
# driver on the 16550 (/dev/ttyS1, the 8250 driver) and on qemu's FT232
# (/dev/ttyUSB0, ftdi_sio), writes what each run printed to the console after
# each port's cases, and powers off. The console is a 16550 too: while the
# cases on ttyS1 run it stays silent, so that every 16550 register write in
# qemu's trace between the two "@@window" lines is /dev/ttyS1's.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# Only an emergency reaches the console from here on.
echo 1 >/proc/sys/kernel/printk

bye() {
  echo "@@done"
  poweroff -f
}
fatal() {
  echo "@@fatal $*"
  dmesg | tail -n 20 | sed 's/^/@@dmesg /'
  bye
}

# The USB stack and ftdi_sio, dependencies first; the 8250 driver is built in.
for module in $(cat /lib/modules/order); do
  insmod "/lib/modules/$module.ko" || fatal "insmod $module"
done
for _ in $(seq 300); do
  [ -c /dev/ttyUSB0 ] && [ -c /dev/ttyS1 ] && break
  sleep 0.1
done
[ -c /dev/ttyUSB0 ] || fatal "no /dev/ttyUSB0"
[ -c /dev/ttyS1 ] || fatal "no /dev/ttyS1"
driver() { basename "$(readlink "/sys/class/tty/$1/device/driver")"; }
echo "@@up $(uname -r) ttyS1=$(driver ttyS1) ttyUSB0=$(driver ttyUSB0)"
echo "@@uart $(grep '^1:' /proc/tty/driver/serial)"

mkdir -p /tmp/out
uptime_cs() { awk '{ printf "%d", $1 * 100 }' /proc/uptime; }

# case NAME ARGS...: tcudv ARGS, its output, error output, exit code and
# time in centiseconds kept under NAME.
case_run() {
  name=$1
  shift
  start=$(uptime_cs)
  /opt/tcudvnt/tcudv "$@" >"/tmp/out/$name.out" 2>"/tmp/out/$name.err"
  rc=$?
  echo "$rc $(($(uptime_cs) - start))" >"/tmp/out/$name.rc"
}

# The cases on one port; node 5 exists and never answers.
cases() {
  port=$1
  case_run "$port.read" read "$port" 01TMP 01SET 02SET 03INT 02OST0 --log
  case_run "$port.write" write "$port" 02SET=150 --verify --log
  case_run "$port.readback" read -q "$port" 02SET
  case_run "$port.silent" read "$port" 05TMP --log
  case_run "$port.scan" scan "$port" --nodes 1-6
  case_run "$port.poll9600" poll "$port" 01TMP 03TMP --interval 300 --count 3 --log
  case_run "$port.poll2400" poll "$port" 01TMP 03TMP --interval 300 --count 3 --baud 2400 --log
}

# report PORT: what each case on PORT printed, its exit code and its time.
report() {
  for rc in /tmp/out/"$1".*.rc; do
    name=$(basename "$rc" .rc)
    echo "@@case $name $(cat "$rc")"
    sed 's/^/@@out /' "/tmp/out/$name.out"
    sed 's/^/@@err /' "/tmp/out/$name.err"
  done
}

echo "@@window ttyS1"
cases ttyS1
echo "@@window end"
report ttyS1
cases ttyUSB0
report ttyUSB0
bye
