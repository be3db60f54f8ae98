#!/usr/bin/env python3
"""RTS around the driver's frames, seen from qemu's side of the guest's port.

  rts_timing.py 16550 TRACE   qemu's trace of the 16550's register writes
                              (serial_write): the modem-control register (RTS
                              is bit 1, DTR bit 0) and every byte written to
                              the transmit register. The console is a 16550
                              too: only the writes between the console's
                              "@@window ttyS1" and "@@window end" lines count.
  rts_timing.py ft232 PCAP    qemu's USB capture of its FT232: the
                              SET_MODEM_CTRL control requests and the bulk
                              OUT transfers that carry the frames.

Prints, for the frames at each line rate: how long RTS was up before their
first byte and how long after their last byte it dropped; for the first frame
after each open, how long RTS had been up since the open. qemu passes the bytes on at once, with no
time on the wire, so "after the last byte" is the time RTS stays up after the
bytes left the guest. Exits 1 when a rule is broken: a byte with RTS low, a
frame without an RTS drop after it, RTS dropped before the frame's bytes had
their time at the line's rate and the driver's 15 ms more, or held beyond a
second, RTS raised long before a frame other than an open's first.
"""
import re
import struct
import sys

DTR, RTS = 0x01, 0x02
AFTER_DRAIN_MS = 15  # the driver's wait once the output is out
BITS = 10  # a character of the line the cases use: 7 data bits, even parity, one stop bit
TOLERANCE_MS = 1  # the guest's write() comes a little before qemu sees the bytes
MAX_AFTER_MS = 1000  # far below the 5 s drain bound
MAX_BEFORE_MS = 100  # the raise is the driver's last call before the write


def read_16550(path):
    """(time s, kind, value) events of /dev/ttyS1: ('mcr', bits), ('byte', b)."""
    line_re = re.compile(r"^\d+@(\d+)\.(\d+):serial_write write addr 0x([0-9a-f]+) val 0x([0-9a-f]+)")
    writes = []
    with open(path) as trace:
        for line in trace:
            m = line_re.match(line)
            if m:
                writes.append((int(m[1]) + int(m[2]) / 1e6, int(m[3], 16), int(m[4], 16)))
    # The window, found by the console's own bytes around it.
    text = "".join(chr(value) if addr == 0 else "\0" for _, addr, value in writes)
    begin = text.find("@@window ttyS1")
    end = text.find("@@window end", begin)
    if begin < 0 or end < 0:
        sys.exit("rts_timing: no @@window lines in the trace")
    begin = text.index("\n", begin) + 1
    events = []
    dlab = False  # the divisor latch: addr 0 and 1 are its bytes while it is set
    divisor = [0, 0]
    for t, addr, value in writes[begin:end]:
        if addr == 3:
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
        sys.exit("rts_timing: not a usbmon capture: " + path)
    events = []
    bits = 0
    offset = 24
    while offset + 16 <= len(data):
        sec, usec, captured, _ = struct.unpack_from("<IIII", data, offset)
        packet = data[offset + 16 : offset + 16 + captured]
        offset += 16 + captured
        kind, transfer, endpoint = chr(packet[8]), packet[9], packet[10]
        if kind != "S":
            continue
        t = sec + usec / 1e6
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


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("16550", "ft232"):
        sys.exit(__doc__)
    device, path = sys.argv[1:]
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


if __name__ == "__main__":
    sys.exit(main())
