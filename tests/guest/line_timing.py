#!/usr/bin/env python3
"""Time on the guest's lines, seen from qemu's side.

  line_timing.py rts 16550 TRACE   RTS around the driver's frames on the
                                   16550, from qemu's trace of its register
                                   writes (serial_write): the modem-control
                                   register (RTS is bit 1, DTR bit 0) and each
                                   byte written to the transmit register.
  line_timing.py rts ft232 PCAP    the same on qemu's FT232, from its USB
                                   capture: the SET_MODEM_CTRL control
                                   requests and the bulk OUT transfers that
                                   carry the frames.
  line_timing.py replies 16550 TRACE LOG
  line_timing.py replies ft232 PCAP LOG
                                   when the first byte of each reply reached
                                   the guest's driver (the 16550's first read
                                   of its receive register, serial_read; the
                                   FT232's first bulk IN transfer with data),
                                   after the simulator wrote the reply (its
                                   --log-file LOG, in local time to the
                                   millisecond).

The console is a 16550 too: of the trace only the register accesses between
the console's "@@window ttyS1" and "@@window end" lines count.

rts prints, for the frames at each line rate: how long RTS was up before their
first byte and how long after their last byte it dropped; for the first frame
after each open, how long RTS had been up since the open. qemu passes the
bytes on at once, with no time on the wire, so "after the last byte" is the
time RTS stays up after the bytes left the guest. It exits 1 when a rule is
broken: a byte with RTS low, a frame without an RTS drop after it, RTS dropped
before the frame's bytes had their time at the line's rate and the driver's
15 ms more, or held beyond a second, RTS raised long before a frame other than
an open's first.

replies prints the delay at each line rate. qemu puts a reply's bytes into the
16550's receive FIFO at once; a reply shorter than the FIFO's trigger level
reaches the driver when the FIFO has waited four characters' time for more.
qemu's FT232 hands them to the next bulk IN transfer the guest asks for.
"""
import re
import struct
import sys
import time

DTR, RTS = 0x01, 0x02
AFTER_DRAIN_MS = 15  # the driver's wait once the output is out
BITS = 10  # a character of the line the cases use: 7 data bits, even parity, one stop bit
TOLERANCE_MS = 1  # the guest's write() comes a little before qemu sees the bytes
MAX_AFTER_MS = 1000  # far below the 5 s drain bound
MAX_BEFORE_MS = 100  # the raise is the driver's last call before the write


def matches(path, pattern):
    """The lines of a text file that begin with the pattern, as matches."""
    line_re = re.compile(pattern)
    with open(path) as text:
        return [m for m in map(line_re.match, text) if m]


def read_16550(path):
    """(time s, kind, value) events of /dev/ttyS1: ('rate', baud), ('mcr',
    bits), ('byte', b) written, ('received', b) read."""
    accesses = [
        (int(m[1]) + int(m[2]) / 1e6, m[3] == "write", int(m[4], 16), int(m[5], 16))
        for m in matches(path, r"\d+@(\d+)\.(\d+):serial_(read|write) \w+ addr 0x([0-9a-f]+) val 0x([0-9a-f]+)")
    ]
    # The window, found by the console's own bytes around it.
    text = "".join(chr(value) if write and addr == 0 else "\0" for _, write, addr, value in accesses)
    begin = text.find("@@window ttyS1")
    end = text.find("@@window end", begin)
    if begin < 0 or end < 0:
        sys.exit("line_timing: no @@window lines in the trace")
    begin = text.index("\n", begin) + 1
    events = []
    dlab = False  # the divisor latch: addr 0 and 1 are its bytes while it is set
    divisor = [0, 0]
    for t, write, addr, value in accesses[begin:end]:
        if not write:
            if addr == 0 and not dlab:
                events.append((t, "received", value))
        elif addr == 3:
            if dlab and not value & 0x80 and divisor != [0, 0]:
                events.append((t, "rate", 115200 // (divisor[1] * 256 + divisor[0])))
            dlab = bool(value & 0x80)
        elif dlab and addr in (0, 1):
            divisor[addr] = value
        elif addr == 4:
            events.append((t, "mcr", value & (DTR | RTS)))
        elif addr == 0 and not dlab:
            events.append((t, "byte", value))
    return events


def read_ft232(path):
    """The same events of the FT232 from a LINKTYPE_USB_LINUX_MMAPPED capture."""
    with open(path, "rb") as capture:
        data = capture.read()
    if struct.unpack_from("<I", data)[0] != 0xA1B2C3D4 or struct.unpack_from("<I", data, 20)[0] != 220:
        sys.exit("line_timing: not a usbmon capture: " + path)
    events = []
    bits = 0
    offset = 24
    while offset + 16 <= len(data):
        sec, usec, captured, _ = struct.unpack_from("<IIII", data, offset)
        packet = data[offset + 16 : offset + 16 + captured]
        offset += 16 + captured
        kind, transfer, endpoint = chr(packet[8]), packet[9], packet[10]
        t = sec + usec / 1e6
        if kind == "C" and transfer == 3 and endpoint == 0x81:  # bulk IN: two status bytes, data
            events.extend((t, "received", b) for b in packet[64 + 2 :])
        if kind != "S":
            continue
        setup = packet[40:48]
        if transfer == 2 and setup[0] == 0x40 and setup[1] == 0x03:  # SET_BAUD_RATE
            value, index = struct.unpack_from("<HH", setup, 2)
            eighths = (0, 4, 2, 1, 3, 5, 6, 7)[(value >> 14) | (index & 1) << 2]
            events.append((t, "rate", 24_000_000 // (8 * (value & 0x3FFF) + eighths)))
        elif transfer == 2 and setup[0] == 0x40 and setup[1] == 0x01:  # SET_MODEM_CTRL
            value = struct.unpack_from("<H", setup, 2)[0]
            mask = value >> 8
            bits = (bits & ~mask) | (value & mask)
            events.append((t, "mcr", bits & (DTR | RTS)))
        elif transfer == 3 and endpoint == 0x02:  # bulk OUT: the bytes of a frame
            events.extend((t, "byte", b) for b in packet[64:])
    return events


def frames(events):
    """Each frame: its bytes' times, the last RTS raise before it, the drop
    after it, and the open it is the first frame of (or None); and the rules
    broken."""
    found, broken = [], []
    dtr = rts = False
    raised = opened = rate = None
    current = None
    for t, kind, value in events:
        if kind == "rate":
            rate = value
            continue
        if kind == "received":
            continue
        if kind == "mcr":
            if value & DTR and not dtr:
                opened = t
            dtr = bool(value & DTR)
            if value & RTS:
                raised = t
            elif rts and current:
                current["drop"] = t
                found.append(current)
                current = None
            rts = bool(value & RTS)
            continue
        if not rts:
            broken.append(f"a byte 0x{value:02x} at {t:.6f} with RTS low")
            continue
        if current is None:
            current = {"first": t, "raised": raised, "open": opened, "rate": rate, "text": ""}
            opened = None
        current["last"] = t
        current["text"] += chr(value)
    if current:
        broken.append(f"frame {current['text']!r}: RTS never dropped after it")
    return found, broken


def spread(values):
    if not values:
        return "none"
    return f"min {min(values):.1f}, avg {sum(values) / len(values):.1f}, max {max(values):.1f} ms"


def sent_replies(path):
    """The times the simulator wrote its replies, from its log's tx lines."""
    return [
        time.mktime(time.strptime(m[1], "%Y-%m-%d %H:%M:%S")) + int(m[2]) / 1000
        for m in matches(path, r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\.(\d{3}) tx ")
    ]


def replies(device, path, log):
    events = read_16550(path) if device == "16550" else read_ft232(path)
    delays = {}
    sent = iter(sent_replies(log))
    waiting = next(sent, None)
    rate = None
    for t, kind, value in events:
        if kind == "rate":
            rate = value
        elif kind == "received" and waiting is not None and t >= waiting:
            delays.setdefault(rate, []).append((t - waiting) * 1000)
            waiting = next(sent, None)
            while waiting is not None and waiting <= t:  # a reply the driver never read
                waiting = next(sent, None)
    for rate, values in sorted(delays.items(), key=lambda item: item[0] or 0, reverse=True):
        print(f"{device} at {rate} baud: the first byte of {len(values)} replies reached the driver "
              f"{spread(values)} after the simulator sent it")
    return 0 if delays else 1


def rts(device, path):
    events = read_16550(path) if device == "16550" else read_ft232(path)
    found, broken = frames(events)
    for rate in sorted({f["rate"] for f in found}, key=lambda r: r or 0, reverse=True):
        before, after, since_open = [], [], []
        at_rate = [f for f in found if f["rate"] == rate]
        for f in at_rate:
            ms_after = (f["drop"] - f["last"]) * 1000
            after.append(ms_after)
            if rate is None:
                broken.append(f"frame {f['text']!r}: sent before any line rate was set")
                continue
            on_wire_ms = len(f["text"]) * BITS * 1000 / rate
            if not on_wire_ms + AFTER_DRAIN_MS - TOLERANCE_MS <= ms_after <= MAX_AFTER_MS:
                broken.append(f"frame {f['text']!r}: RTS dropped {ms_after:.1f} ms after its last byte")
            if f["open"] is not None:
                since_open.append((f["drop"] - f["open"]) * 1000)
                continue
            ms_before = (f["first"] - f["raised"]) * 1000
            before.append(ms_before)
            if ms_before > MAX_BEFORE_MS:
                broken.append(f"frame {f['text']!r}: RTS raised {ms_before:.1f} ms before it")
        print(f"{device} at {rate} baud: {len(at_rate)} frames, {len(since_open)} of them the first after an open")
        print(f"  RTS up before the first byte (frames after the first): {spread(before)}")
        print(f"  RTS down after the last byte:                          {spread(after)}")
        print(f"  RTS up from the open to the end of the first frame:    {spread(since_open)}")
    for rule in broken:
        print(f"  broken: {rule}")
    if not found:
        print("  broken: no frame found")
    return 1 if broken or not found else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "rts" and sys.argv[2] in ("16550", "ft232"):
        return rts(sys.argv[2], sys.argv[3])
    if len(sys.argv) == 5 and sys.argv[1] == "replies" and sys.argv[2] in ("16550", "ft232"):
        return replies(sys.argv[2], sys.argv[3], sys.argv[4])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
