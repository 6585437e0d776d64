#!/usr/bin/env python3
"""Writes HP-GL/2 plot files whose polylines are PE-encoded, as CAD programs
write them: PCL framing, BP/PS/NP, pens by PC, polygons in PM.

  make_pe.py --corpus DIR         a few drawings into DIR
  make_pe.py --bench FILE SIZE_MB one large drawing of about SIZE_MB
"""
import math
import sys


def encode(n, base=64):
    """One signed integer: sign in the lowest bit, least significant digit first."""
    n = int(n)
    n = 2 * n if n >= 0 else 2 * -n + 1
    out = bytearray()
    while n >= base:
        out.append(63 + n % base)
        n //= base
    out.append((191 if base == 64 else 95) + n)
    return bytes(out)


class PE:
    def __init__(self, seven_bit=False, frac_bits=0):
        self.base = 32 if seven_bit else 64
        self.frac = frac_bits
        self.data = bytearray(b"PE")
        if seven_bit:
            self.data += b"7"
        if frac_bits:
            self.data += b">" + encode(frac_bits, self.base)
        self.x = 0.0
        self.y = 0.0

    def _pair(self, x, y):
        s = 1 << self.frac if self.frac >= 0 else 1.0 / (1 << -self.frac)
        self.data += encode(round(x * s), self.base) + encode(round(y * s), self.base)

    def pen(self, n):
        self.data += b":" + encode(n, self.base)

    def move_abs(self, x, y):
        self.data += b"<="
        self._pair(x, y)
        self.x, self.y = x, y

    def draw_abs(self, x, y):
        self.data += b"="
        self._pair(x, y)
        self.x, self.y = x, y

    def draw_rel(self, x, y):
        self._pair(x - self.x, y - self.y)
        self.x, self.y = x, y

    def bytes(self):
        return bytes(self.data) + b";"


def header(ps_len, ps_wid):
    return (b"\x1bE\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n\x1bE\x1b%0B" +
            b"BP;IN;PS%d,%d;NP8;PC1,0,0,0;PC2,255,0,0;PC3,0,0,255;PW0.35;LA1,4,2,4;TR0;"
            % (ps_len, ps_wid))


TRAILER = b"PU;SP0;PG;\x1b%0A\x1bE\x1b%-12345X"


def spiral(pe, cx, cy, r0, turns, steps):
    pe.move_abs(cx + r0, cy)
    for i in range(1, steps + 1):
        a = 2 * math.pi * turns * i / steps
        r = r0 * (1 - 0.8 * i / steps)
        pe.draw_rel(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))


def corpus(d):
    # An A0 drawing: a frame, spirals, a filled polygon, 7-bit and fractional
    # data, on the sheet laid with its longer side along X.
    out = bytearray(header(36000, 33640))
    pe = PE()
    pe.pen(1)
    pe.move_abs(400, 400)
    for x, y in ((35600, 400), (35600, 33240), (400, 33240), (400, 400)):
        pe.draw_rel(x, y)
    out += b"SP1;" + pe.bytes() + b"\r\n"
    for k in range(4):
        pe = PE(seven_bit=(k % 2 == 1))
        pe.pen(2 + k % 2)
        spiral(pe, 9000 + 17000 * (k % 2), 8000 + 17000 * (k // 2), 7000, 6, 1200)
        out += pe.bytes() + b"\r\n"
    # The polygon starts where the pen is when PM0 comes: move there first.
    pe = PE(frac_bits=7)
    pe.move_abs(15000.5, 16000.25)
    out += pe.bytes() + b"\r\n"
    pe = PE(frac_bits=7)
    pe.x, pe.y = 15000.5, 16000.25
    pts = [(15000.5 + 2500 * math.cos(2 * math.pi * i / 5 * 2),
            16000.25 + 2500 * math.sin(2 * math.pi * i / 5 * 2)) for i in range(1, 6)]
    for x, y in pts:
        pe.draw_rel(x, y)
    out += b"FT1;PM0;" + pe.bytes() + b"PM2;FP;EP;\r\n"
    out += b"PU;SP1;PA16000,31500;SI1.5,2;LBKorvid PE A0\x03;" + TRAILER
    open(d + "/cad-a0.plt", "wb").write(out)

    # An A4 sheet in plotter units, pen changes inside PE, a raster block
    # whose bytes hold capitals and "OF" (skipped by its byte count).
    out = bytearray(header(10000, 7000))
    pe = PE()
    pe.pen(1)
    pe.move_abs(1000, 1000)
    for i in range(1, 601):
        pe.draw_rel(1000 + i * 13, 3500 + round(2000 * math.sin(i / 30)))
    pe.pen(2)
    pe.move_abs(1000, 3500)
    pe.draw_rel(8800, 3500)
    out += pe.bytes() + b"\r\n"
    raster = b"OFevil.eps;PA0,0;PD9999,9999;INOF" * 4
    out += b"\x1b%1A\x1b*r1A" + (b"\x1b*b%dW" % len(raster)) + raster + b"\x1b*rC\x1b%1B"
    out += b"PU;SP3;PA1000,6000;PD9000,6000;" + TRAILER
    open(d + "/cad-a4-raster.plt", "wb").write(out)


def bench(path, size_mb):
    target = int(size_mb * 1024 * 1024)
    with open(path, "wb") as f:
        f.write(header(36000, 33640))
        written = 0
        k = 0
        while written < target:
            pe = PE(frac_bits=3 if k % 5 == 4 else 0)
            pe.pen(1 + k % 3)
            cx = 2000 + (k * 2417) % 31000
            cy = 2000 + (k * 1931) % 29000
            spiral(pe, cx, cy, 1500 + k % 700, 5, 20000)
            b = pe.bytes() + b"\r\n"
            f.write(b)
            written += len(b)
            k += 1
        f.write(TRAILER)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--corpus":
        corpus(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "--bench":
        bench(sys.argv[2], float(sys.argv[3]))
    else:
        sys.exit(__doc__)
