#!/usr/bin/env python3
"""Times korvid against the programs a user would pick instead, on inputs
this script generates, and prints one line per case: both medians, their
ratio (korvid / reference; below 1 means korvid is faster) and, where it
matters, peak memory.

  usage: bench/bench.py [KORVID] [--quick] [--scale S] [--runs N]
                        [--case NAME ...] [--render DIR] [--keep DIR]

Without KORVID a Release build is made in build-bench/. Every case first
runs each program once with its output checked (exit status, no error
message, output present, korvid's values and counts as generated), then
once more under /usr/bin/time for peak memory, then N timed runs (default
5) taking korvid and the reference in turn; the figures are the medians.

Cases (--case takes a name or a prefix such as "hpgl" or "gl"):
  hpgl-1mb, hpgl-10mb, hpgl-50mb
           plain HP-GL (polylines, pens, line types, circles, labels) to
           PostScript, against `hp2xx -q -m eps`; peak memory of both
  pe-20mb, pe-50mb
           a 20 and a 50 MB plot file of PE-encoded polylines (HP-GL/2 as CAD
           programs write it) on one page, read as a plot file, against
           `hp2xx -q -m eps`; every encoded point must be drawn; output
           sizes and peak memory of both
  pe-pens-20mb
           the same with short polylines and a pen change with its width
           (SP, PW) every few dozen of them, as CAD programs write them
  gr-z     GR of a 20 MiB float32 field held as one `compress -b16` record,
           against `compress -d -c` and `gzip -dc` of the same stream;
           korvid's peak memory against the field's bytes
  gr-many  GR of 1,000 small arrays (16 x 16 float32, one `compress -b16`
           record each, one file each), against `gzip -dc` and
           `compress -d -c` of the 1,000 streams in one run each; korvid's
           time per array
  gl-lines 9 contour levels of a 500 x 500 plane, against `gmt grdcontour`
  gl-fill  the same levels filled, against `gmt grdcontour -N`
  gc       a 10-class raster of a 400 x 400 plane, against `gmt grdimage`
  gv       100 x 100 arrows, against gnuplot `with vectors`
  gi       GI of a 500 x 500 text grid, against gnuplot `stats ... matrix`
  macros   20,000 commands with two macro references each, with 4,000
           macros defined, against the same with 10
  numbers  the number formatter against snprintf on 2,000,000 values per
           conversion (korvid_numcheck beside the korvid binary, or built
           in build-bench); no time, only the count of mismatches
  pdf-1mb, pdf-10mb
           plain HP-GL of 50 and 500 pages (a PG every 20 kB) to PDF,
           against korvid's PostScript and `ps2pdf`; file sizes
  png      the 50 pages to PNG at 150 dpi, against `gs -sDEVICE=png16m
           -r150` of korvid's PostScript with anti-aliasing
           (-dGraphicsAlphaBits=4 -dTextAlphaBits=4) and without; sizes
           and peak memory
  png-dense
           ten dense pages (polylines of 20 points to random places, eight
           pens, 200 kB of HP-GL) to PNG, against the same
  png-a0   one A0 sheet (a plot file) to PNG at 300 dpi, against gs at
           300 dpi with anti-aliasing; pixel sizes and peak memory
  svg      the 50 pages to SVG, against korvid's PostScript of them

The PDF, PNG and SVG cases check before timing: qpdf --check accepts both
PDFs, every output has the PostScript document's page count, and
korvid_pagecmp (beside the korvid binary, or built in build-bench) passes
a sample of pages (first, middle, last) against Ghostscript's rendering of
the PostScript pages.

Missing tools are installed from Debian when run as root; otherwise the
script names the packages and stops. --quick is a short smoke run (small
inputs, two timed runs); --scale multiplies the input sizes; --render
writes a small PNG of each program's picture into DIR for looking at;
--keep leaves the generated inputs and outputs in DIR; --no-install stops
with the package names instead of installing.
"""
import argparse
import math
import os
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"

# Program -> Debian package that brings it.
PACKAGES = {
    "hp2xx": "hp2xx",
    "compress": "ncompress",
    "gzip": "gzip",
    "gmt": "gmt",
    "gnuplot": "gnuplot-nox",
    TIME: "time",
    "gs": "ghostscript",
    "ps2pdf": "ghostscript",
    "qpdf": "qpdf",
    "rsvg-convert": "librsvg2-bin",
    "cmake": "cmake",
    "g++": "g++",
}


class BenchError(Exception):
    pass


def fail(message):
    raise BenchError(message)


# ---------------------------------------------------------------- tools

def ensure_tools(tools, install=True):
    missing = sorted({PACKAGES[t] for t in tools if shutil.which(t) is None})
    if not missing:
        return
    if os.geteuid() != 0 or not install:
        sys.exit("bench: needs the Debian packages %s; install them with: "
                 "apt-get install -y %s" % (" ".join(missing), " ".join(missing)))
    print("bench: installing %s" % " ".join(missing), flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(["apt-get", "install", "-y", "-q"] + missing, env=env,
                      stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["apt-get", "update", "-q"], env=env, stdout=subprocess.DEVNULL)
        subprocess.run(["apt-get", "install", "-y", "-q"] + missing, env=env,
                       stdout=subprocess.DEVNULL, check=True)
    still = [t for t in tools if shutil.which(t) is None]
    if still:
        sys.exit("bench: still missing after the install: %s" % " ".join(still))


def build_korvid():
    ensure_tools(["cmake", "g++"])
    build = os.path.join(ROOT, "build-bench")
    print("bench: building korvid (Release) in %s" % build, flush=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DKORVID_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "korvid"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "korvid")


def build_numcheck():
    """The formatter's check program, built beside the benchmark's korvid."""
    ensure_tools(["cmake", "g++"])
    build = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DKORVID_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "korvid_numcheck"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "korvid_numcheck")


def build_pagecmp():
    """The page comparison of the test suite, built beside the benchmark's
    korvid."""
    ensure_tools(["cmake", "g++"])
    build = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DKORVID_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "korvid_pagecmp"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "korvid_pagecmp")


# ---------------------------------------------------------------- running

class Command:
    """One program run: argv, working directory, where its standard output
    goes (None: /dev/null) and a check of a finished run."""

    def __init__(self, label, argv, cwd, stdout=None, check=None, check_argv=None):
        self.label = label
        self.argv = argv
        self.cwd = cwd
        self.stdout = stdout
        self.check = check
        # The checked run may add options that show what was loaded.
        self.check_argv = check_argv or argv

    def run(self, argv=None):
        """Runs once with standard output captured; returns (exit status,
        stdout text, stderr text)."""
        proc = subprocess.run(argv or self.argv, cwd=self.cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.stdout:
            write(os.path.join(self.cwd, self.stdout), proc.stdout)
        return proc.returncode, proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")

    def timed(self, argv=None):
        """Runs once; returns (wall seconds, CPU seconds, exit status). CPU
        time is user plus system time of the program, from the kernel's
        own accounting of the finished process."""
        out = open(os.path.join(self.cwd, self.stdout), "wb") if self.stdout else subprocess.DEVNULL
        try:
            start = time.perf_counter()
            proc = subprocess.Popen(argv or self.argv, cwd=self.cwd, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            wall = time.perf_counter() - start
        finally:
            if out is not subprocess.DEVNULL:
                out.close()
        proc.returncode = os.waitstatus_to_exitcode(status)
        return wall, usage.ru_utime + usage.ru_stime, proc.returncode

    def checked_run(self):
        status, out, err = self.run(self.check_argv)
        if status != 0:
            fail("%s: exit status %d\n%s%s" % (self.label, status, out[-2000:], err[-2000:]))
        if self.check:
            self.check(out, err)

    def peak_kb(self):
        """Peak resident memory of one run. Through /usr/bin/time, which
        forks the program from its own small process: a direct child would
        inherit this script's peak as its floor."""
        report = os.path.join(self.cwd, ".peak")
        _, _, status = Command(self.label, [TIME, "-f", "%M", "-o", report] + self.argv,
                               self.cwd, self.stdout).timed()
        if status != 0:
            fail("%s: exit status %d under %s" % (self.label, status, TIME))
        with open(report) as f:
            return int(f.read().split()[-1])


def compare(mine, others, runs, wall):
    """Checks every command once, measures peak memory, then times them in
    turn (mine, other, mine, other ...). Returns the median times (wall or
    CPU) and the peaks."""
    commands = [mine] + others
    for c in commands:
        c.checked_run()
    peaks = [c.peak_kb() for c in commands]
    times = [[] for _ in commands]
    for _ in range(runs):
        for k, c in enumerate(commands):
            wall_s, cpu_s, status = c.timed()
            if status != 0:
                fail("%s: exit status %d" % (c.label, status))
            times[k].append(wall_s if wall else cpu_s)
    return [statistics.median(t) for t in times], peaks


def verdict(value, limit):
    return "met" if value <= limit else "MISSED"


def line(case, mine_s, ref, ref_s, extra="", target=None):
    """One result line; `target` is the largest ratio the issue on
    performance asks for, where it asks for one."""
    ratio = mine_s / max(ref_s, 1e-6)
    goal = ""
    if target is not None:
        goal = " | target ratio <= %.2f %s" % (target, verdict(ratio, target))
    print("%-9s korvid %8.3f s | %-22s %8.3f s | ratio %6.3f%s%s"
          % (case, mine_s, ref, ref_s, ratio, goal, extra), flush=True)


def mb(kb):
    return kb / 1024.0


# ---------------------------------------------------------------- checks

BANNER = re.compile(r"^Korvid Vers\. \d+\.\d+$")
COUNT = re.compile(r"^(\d+) commands processed$")


def korvid_check(commands=None, extra_lines=None, outputs=(), more=None):
    """A korvid run that printed only its banner and its count (and, when
    given, lines that extra_lines accepts), nothing on standard error but the
    names of the files it wrote, and
    wrote each of `outputs` (checked in the directory of the run); `more`
    checks what else the run left behind."""
    def check(cwd):
        def inner(out, err):
            lines = out.splitlines()
            err = "\n".join(l for l in err.splitlines() if not l.startswith("Geschrieben: "))
            if err.strip():
                fail("korvid wrote to standard error:\n" + err[-2000:])
            if not lines or not BANNER.match(lines[0]):
                fail("korvid printed no banner:\n" + out[:2000])
            m = COUNT.match(lines[-1]) if len(lines) > 1 else None
            if not m:
                fail("korvid did not finish with its count:\n" + out[-2000:])
            if commands is not None and int(m.group(1)) != commands:
                fail("korvid processed %s commands, %d expected" % (m.group(1), commands))
            middle = lines[1:-1]
            if extra_lines:
                extra_lines(middle)
            elif middle:
                fail("korvid printed messages:\n" + "\n".join(middle[:20]))
            for name in outputs:
                path = os.path.join(cwd, name)
                if not os.path.exists(path) or os.path.getsize(path) == 0:
                    fail("korvid wrote no %s" % name)
            if more:
                more()
        return inner
    return check


def output_check(cwd, name, must_hold=None):
    """A reference run that wrote a non-empty `name` (holding `must_hold`)."""
    def check(out, err):
        path = os.path.join(cwd, name)
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            fail("no output %s; standard error:\n%s" % (name, err[-2000:]))
        if must_hold:
            with open(path, "rb") as f:
                if must_hold not in f.read():
                    fail("%s does not hold %r" % (name, must_hold))
    return check


def ps_output(cwd, name):
    return output_check(cwd, name, b"showpage")


# ---------------------------------------------------------------- rendering

def render(render_dir, label, cwd, name):
    """A small PNG of a PostScript output, to look at."""
    if not render_dir:
        return
    os.makedirs(render_dir, exist_ok=True)
    png = os.path.join(render_dir, label + ".png")
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                    "-sDEVICE=png16m", "-r40", "-sOutputFile=" + png,
                    os.path.join(cwd, name)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    print("bench: rendered %s" % png, flush=True)


# ---------------------------------------------------------------- inputs

def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def hpgl_chunk(rng, index):
    """About 100 kB of plain HP-GL that hp2xx reads as well: long PD
    polylines, pen and line-type changes, circles and labels."""
    parts = []
    x, y = rng.randrange(500, 9000), rng.randrange(500, 6800)
    size = 0
    k = 0
    while size < 100_000:
        k += 1
        if k % 40 == 1:
            parts.append("SP%d;" % (1 + (index + k // 40) % 8))
        if k % 15 == 1:
            t = (index + k) % 7
            parts.append("LT;" if t == 0 else "LT%d,%d;" % (t, 2 + t))
        parts.append("PU%d,%d;PD" % (x, y))
        coords = []
        for _ in range(rng.randrange(10, 60)):
            x = min(9500, max(100, x + rng.randrange(-150, 151)))
            y = min(7100, max(100, y + rng.randrange(-150, 151)))
            coords.append("%d,%d" % (x, y))
        parts.append(",".join(coords) + ";")
        if k % 7 == 0:
            parts.append("PU%d,%d;CI%d;" % (x, y, rng.randrange(20, 400)))
        if k % 11 == 0:
            parts.append("PU%d,%d;LBLabel %d-%d\003" % (x, y, index, k))
        size = sum(len(p) for p in parts)
    return "".join(parts).encode()


def write_hpgl(path, size):
    """`size` bytes of HP-GL from 16 different chunks in turn."""
    rng = random.Random(11)
    chunks = [hpgl_chunk(rng, i) for i in range(16)]
    head = b"IN;PA;SP1;SI0.2,0.3;"
    written = 0
    with open(path, "wb") as f:
        f.write(head)
        written = len(head)
        i = 0
        while written < size:
            f.write(chunks[i % len(chunks)])
            written += len(chunks[i % len(chunks)])
            i += 1
        f.write(b"PU;SP0;")


def write_paged_hpgl(path, size, page=20_000):
    """`size` bytes of the same HP-GL as write_hpgl, with a PG after about
    every `page` bytes (cut where a command ends) and the pen changed on
    each page: 50 pages a MB."""
    rng = random.Random(11)
    data = b"".join(hpgl_chunk(rng, i) for i in range(16))
    written = pos = pages = 0
    with open(path, "wb") as f:
        f.write(b"IN;PA;SP1;SI0.2,0.3;")
        while written < size:
            end = data.find(b";", pos + page)
            if end < 0:
                pos = 0
                continue
            f.write(b"SP%d;" % (1 + pages % 8) + data[pos:end + 1] + b"PG;")
            written += end + 1 - pos
            pos = end + 1
            pages += 1
        f.write(b"PU;SP0;")
    return pages + 1


def write_dense_hpgl(path, size, pages=10):
    """`size` bytes of plain HP-GL on `pages` pages, each a tangle of
    20-point polylines to random places anywhere on the plot area, the pen
    (one of eight) changed with every polyline: pages where lines of many
    colours cross everywhere, so that their anti-aliased edges blend into
    thousands of shades."""
    rng = random.Random(23)
    per_page = size // pages
    with open(path, "wb") as f:
        f.write(b"IN;PA;")
        for page in range(pages):
            if page:
                f.write(b"PG;")
            written = k = 0
            while written < per_page:
                k += 1
                points = ["%d,%d" % (rng.randrange(100, 10000), rng.randrange(100, 7500))
                          for _ in range(20)]
                text = ("SP%d;PU%s;PD%s;" % (1 + k % 8, points[0], ",".join(points[1:])))
                f.write(text.encode())
                written += len(text)
        f.write(b"PU;SP0;")
    return pages


def write_a0_plot(path):
    """A plot file of an A0 sheet (PS of 1189 x 841 mm in plotter units):
    a frame, a grid of 10 cm squares, a few hundred polylines and labels,
    the drawing of a plan rather than of a tangle."""
    rng = random.Random(29)
    length, width = 47560, 33640
    out = ["IN;PS%d,%d;IN;SP1;PU0,0;PD%d,0,%d,%d,0,%d,0,0;" % (length, width, length, length,
                                                              width, width)]
    out.append("SP2;")
    for x in range(4000, length, 4000):
        out.append("PU%d,0;PD%d,%d;" % (x, x, width))
    for y in range(4000, width, 4000):
        out.append("PU0,%d;PD%d,%d;" % (y, length, y))
    for k in range(400):
        out.append("SP%d;" % (1 + k % 8))
        x0, y0 = rng.randrange(1000, length - 1000), rng.randrange(1000, width - 1000)
        x, y = x0, y0
        pts = []
        for _ in range(rng.randrange(5, 40)):
            x = min(length - 100, max(100, x + rng.randrange(-1500, 1501)))
            y = min(width - 100, max(100, y + rng.randrange(-1500, 1501)))
            pts.append("%d,%d" % (x, y))
        out.append("PU%d,%d;PD%s;" % (x0, y0, ",".join(pts)))
        if k % 4 == 0:
            out.append("PU%d,%d;SI0.5,0.7;LBPart %d\003;" % (x, y, k))
    out.append("PU;SP0;")
    write(path, "".join(out).encode())


def hill_values(nx, ny):
    """A plane of three hills and a trough, x outer and y inner (the
    order of korvid's fields and of GMT's -ZLB), as 32-bit floats."""
    values = []
    for i in range(nx):
        u = i / (nx - 1)
        for j in range(ny):
            v = j / (ny - 1)
            values.append(math.exp(-((u - 0.3) ** 2 + (v - 0.35) ** 2) / 0.03)
                          + 0.8 * math.exp(-((u - 0.72) ** 2 + (v - 0.6) ** 2) / 0.02)
                          + 0.5 * math.exp(-((u - 0.35) ** 2 + (v - 0.8) ** 2) / 0.01)
                          - 0.4 * math.exp(-((u - 0.75) ** 2 + (v - 0.2) ** 2) / 0.015))
    return struct.pack("<%df" % len(values), *values)


def array_record(header, elmsz, bounds, data, compressed):
    """One record of korvid's binary array file format, little-endian: the
    header length and text (padded to an even length), the two descriptor
    words, low and high bound per dimension, then the data. Compressed data
    give their stored length negated in the first word and the element
    size in the upper half of the second."""
    text = header.encode()
    record = struct.pack("<i", len(text)) + text + (b"\0" if len(text) % 2 else b"")
    if compressed:
        record += struct.pack("<ii", -len(data), (elmsz << 16) | len(bounds))
    else:
        record += struct.pack("<ii", elmsz, len(bounds))
    for low, high in bounds:
        record += struct.pack("<ii", low, high)
    return record + data


def write_grid(work, name, nx, ny):
    """name.arr (korvid, raw float32 with a grid from 0 in steps of 1) and
    name.nc (GMT) of the same values."""
    raw = hill_values(nx, ny)
    write(os.path.join(work, name + ".bin"), raw)
    write(os.path.join(work, name + ".arr"),
          array_record("Delta = 1 Xmin = 0 Ymin = 0", 4, [(0, nx - 1), (0, ny - 1)], raw, False))
    subprocess.run(["gmt", "xyz2grd", name + ".bin", "-ZLBf", "-R0/%d/0/%d" % (nx - 1, ny - 1),
                    "-I1", "-G%s.nc" % name], cwd=work, check=True)
    return raw


def pe_number(n):
    """One PE number, base 64: sign in the lowest bit, least significant
    digit first, the last digit in 191-254."""
    n = 2 * n if n >= 0 else 2 * -n + 1
    out = bytearray()
    while n >= 64:
        out.append(63 + n % 64)
        n //= 64
    out.append(191 + n)
    return bytes(out)


def pe_chunk(rng, index):
    """About 100 kB of PE commands: a pen change, then spirals of 2,000
    relative points each after an absolute pen-up move; returns the bytes,
    the number of PE commands and of pen-down points."""
    parts = []
    size = commands = points = 0
    k = 0
    while size < 100_000:
        k += 1
        # Within the sheet of PS36000,33640, laid with its longer side along X.
        cx, cy = rng.randrange(2000, 34000), rng.randrange(2000, 31000)
        r0 = rng.randrange(300, 1800)
        part = bytearray(b"PE:" + pe_number(1 + (index + k) % 8))
        px, py = cx + r0, cy
        part += b"<=" + pe_number(px) + pe_number(py)
        for i in range(1, 2001):
            a = 2 * math.pi * 5 * i / 2000
            r = r0 * (1 - 0.8 * i / 2000)
            x, y = round(cx + r * math.cos(a)), round(cy + r * math.sin(a))
            part += pe_number(x - px) + pe_number(y - py)
            px, py = x, y
        part += b";\n"
        parts.append(bytes(part))
        size += len(part)
        commands += 1
        points += 2000
    return b"".join(parts), commands, points


def pe_pens_chunk(rng, index):
    """About 100 kB as a CAD program writes them: short PE polylines of 20
    to 60 relative points, a pen change with its width (SP, PW) every 24
    to 48 of them; returns the bytes, the number of commands and of
    pen-down points."""
    parts = []
    size = commands = points = 0
    k = 0
    left = 0
    while size < 100_000:
        k += 1
        part = bytearray()
        if left == 0:
            pen = 1 + (index + k) % 8
            part += b"SP%d;PW%.2f;" % (pen, 0.1 + 0.05 * (pen % 6))
            commands += 2
            left = rng.randrange(24, 49)
        left -= 1
        px, py = rng.randrange(1000, 35000), rng.randrange(1000, 32600)
        part += b"PE<=" + pe_number(px) + pe_number(py)
        n = rng.randrange(20, 61)
        for _ in range(n):
            dx, dy = rng.randrange(-120, 121), rng.randrange(-120, 121)
            if not (0 <= px + dx <= 36000 and 0 <= py + dy <= 33640):
                dx, dy = -dx, -dy
            part += pe_number(dx) + pe_number(dy)
            px, py = px + dx, py + dy
        part += b";\n"
        parts.append(bytes(part))
        size += len(part)
        commands += 1
        points += n
    return b"".join(parts), commands, points


def write_pe(path, size, pens=False):
    """`size` bytes of HP-GL/2 from 16 PE chunks in turn (pen changes
    between short polylines with `pens`); returns the number of commands
    and of pen-down points."""
    rng = random.Random(17)
    chunks = [(pe_pens_chunk if pens else pe_chunk)(rng, i) for i in range(16)]
    head = b"IN;PS36000,33640;SP1;"
    commands, points = 3, 0
    with open(path, "wb") as f:
        f.write(head)
        written = len(head)
        i = 0
        while written < size:
            data, c, p = chunks[i % 16]
            f.write(data)
            written += len(data)
            commands += c
            points += p
            i += 1
        f.write(b"PU;")
    return commands + 1, points


def count_in_file(path, word):
    """How often `word` occurs in a large file, read in blocks."""
    count = 0
    tail = b""
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 22)
            if not block:
                break
            data = tail + block
            count += data.count(word)
            # A word cut by the block boundary is counted with the next block;
            # the kept tail is too short to hold a whole one.
            keep = len(word) - 1
            tail = data[-keep:] if keep else b""
    return count


# ---------------------------------------------------------------- cases

# korvid's default colours of pens 2 to 11 (percent of 255), so that GMT
# paints each class as korvid does.
PEN_RGB = {2: "168/0/0", 3: "0/168/0", 4: "168/168/0", 5: "0/0/168", 6: "168/0/168",
           7: "0/168/168", 8: "168/168/168", 9: "84/84/84", 10: "255/0/255", 11: "0/255/0"}

class Bench:
    def __init__(self, korvid, work, scale, runs, render_dir, wall):
        self.korvid = korvid
        self.wall = wall
        self.work = work
        self.scale = scale
        self.runs = runs
        self.render_dir = render_dir

    def goal(self, target):
        """The issue's targets hold for the full sizes only."""
        return target if self.scale >= 1 else None

    def limit(self, value, bound, text):
        return " (<= %s %s)" % (text, verdict(value, bound)) if self.goal(bound) else ""

    def dir(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def drawn(self, case, mine, ref, pictures, label, note):
        """Times a chart case, renders both pictures, prints its line.
        `pictures`: korvid's output file and the reference's."""
        (t_mine, t_ref), _ = compare(mine, [ref], self.runs, self.wall)
        render(self.render_dir, case + "-korvid", mine.cwd, pictures[0])
        render(self.render_dir, case + "-" + ref.label, ref.cwd, pictures[1])
        line(case, t_mine, label, t_ref, " | " + note)

    # -- plain HP-GL

    def hpgl(self, case, megabytes):
        work = self.dir(case)
        size = max(20_000, int(megabytes * 1_000_000 * self.scale))
        write_hpgl(os.path.join(work, "plot.hgl"), size)
        mine = Command("korvid", [self.korvid, "plot.hgl"], work,
                       check=korvid_check(outputs=["plot.ps"])(work))
        ref = Command("hp2xx", ["hp2xx", "-q", "-m", "eps", "-f", "plot.eps", "plot.hgl"], work,
                      check=output_check(work, "plot.eps", b"%!PS"))
        (t_mine, t_ref), (p_mine, p_ref) = compare(mine, [ref], self.runs, self.wall)
        if megabytes == 1:
            render(self.render_dir, case + "-korvid", work, "plot.ps")
            render(self.render_dir, case + "-hp2xx", work, "plot.eps")
        # At most 0.2 x hp2xx from 10 MB on, in at most 16 MB at every size.
        line(case, t_mine, "hp2xx -q -m eps", t_ref,
             " | %5.1f MB in | peak korvid %5.1f MB%s, hp2xx %5.1f MB"
             % (size / 1e6, mb(p_mine), self.limit(mb(p_mine), 16, "16 MB"), mb(p_ref)),
             self.goal(0.2) if megabytes >= 10 else None)

    # -- PE-encoded plot file

    def pe(self, case, megabytes, pens=False):
        work = self.dir(case)
        size = max(20_000, int(megabytes * 1_000_000 * self.scale))
        commands, points = write_pe(os.path.join(work, "plot.plt"), size, pens)

        def all_drawn():
            drawn = count_in_file(os.path.join(work, "plot.ps"), b" rlineto\n")
            if drawn != points:
                fail("korvid drew %d of %d pen-down points" % (drawn, points))

        # No plot.hgl beside it: korvid reads plot.plt as a plot file.
        mine = Command("korvid", [self.korvid, "plot.plt"], work,
                       check=korvid_check(commands=commands, outputs=["plot.ps"],
                                          more=all_drawn)(work))
        ref = Command("hp2xx", ["hp2xx", "-q", "-m", "eps", "-f", "plot.eps", "plot.plt"], work,
                      check=output_check(work, "plot.eps", b"%!PS"))
        (t_mine, t_ref), (p_mine, p_ref) = compare(mine, [ref], self.runs, self.wall)
        out_mine = os.path.getsize(os.path.join(work, "plot.ps")) / 1e6
        out_ref = os.path.getsize(os.path.join(work, "plot.eps")) / 1e6
        line(case, t_mine, "hp2xx -q -m eps", t_ref,
             " | %5.1f MB in, %d points | out korvid %6.1f MB, hp2xx %6.1f MB"
             " | peak korvid %5.1f MB%s, hp2xx %5.1f MB"
             % (size / 1e6, points, out_mine, out_ref, mb(p_mine),
                self.limit(mb(p_mine), 16, "16 MB"), mb(p_ref)),
             self.goal(0.15))

    # -- GR of a compressed array

    def gr(self, case):
        work = self.dir(case)
        nx = max(16, int(2048 * math.sqrt(self.scale)))
        ny = max(16, int(2560 * math.sqrt(self.scale)))
        field_bytes = 4 * nx * ny
        # Quarter steps of a smooth wave: exact floats with short mantissas,
        # as quantised measurements are.
        with open(os.path.join(work, "plain.bin"), "wb") as f:
            for i in range(nx):
                row = [round(40 * math.sin(i / 37.0) * math.cos(j / 53.0)) * 0.25
                       for j in range(ny)]
                f.write(struct.pack("<%df" % ny, *row))
        with open(os.path.join(work, "plain.bin"), "rb") as src, \
                open(os.path.join(work, "plain.Z"), "wb") as dst:
            subprocess.run(["compress", "-b16", "-c"], stdin=src, stdout=dst, check=True)
        os.remove(os.path.join(work, "plain.bin"))
        with open(os.path.join(work, "plain.Z"), "rb") as f:
            stream = f.read()
        write(os.path.join(work, "big.arr"),
              array_record("Title = {bench field} Delta = 1", 4,
                           [(0, nx - 1), (0, ny - 1)], stream, True))
        del stream
        write(os.path.join(work, "gr.hgl"), b"IN;GR t big.arr;")

        def dumped(lines):
            # -C10 lists the macro table after GR: the sizes must be there.
            text = "\n".join(lines)
            for key, want in (("t.ni", nx), ("t.nj", ny)):
                if not re.search(r"^\s*%s=%d$" % (re.escape(key), want), text, re.M):
                    fail("GR did not load the %d x %d field:\n%s" % (nx, ny, text[:2000]))
            if re.search(r"^(GR:|ERROR)", text, re.M):
                fail("GR failed:\n" + text[:2000])

        mine = Command("korvid", [self.korvid, "gr.hgl"], work,
                       check=korvid_check(commands=2, extra_lines=dumped)(work),
                       check_argv=[self.korvid, "-C10", "gr.hgl"])
        def decoded(label):
            def check(out, err):
                if len(out) != field_bytes:
                    fail("%s decoded %d bytes, %d expected" % (label, len(out), field_bytes))
            return check

        # Their output goes nowhere when timed; the checked run counts it.
        refs = [Command("compress", ["compress", "-d", "-c", "plain.Z"], work,
                        check=decoded("compress")),
                Command("gzip", ["gzip", "-dc", "plain.Z"], work, check=decoded("gzip"))]
        (t_mine, t_comp, t_gzip), (p_mine, _, _) = compare(mine, refs, self.runs, self.wall)
        # At most 0.6 x compress, in at most the field's bytes + 8 MiB.
        over = mb(p_mine) - field_bytes / 1048576.0
        extra = " | peak korvid %5.1f MB = field %5.1f MB + %4.1f MB%s" % (
            mb(p_mine), field_bytes / 1048576.0, over, self.limit(over, 8, "+ 8 MB"))
        line(case, t_mine, "compress -d -c", t_comp, extra, self.goal(0.6))
        line(case, t_mine, "gzip -dc", t_gzip)

    # -- GR of many small compressed arrays

    def gr_many(self, case):
        """What a decoder costs to set up: a thousand arrays of 1 KB each,
        every one its own file and its own .Z stream."""
        work = self.dir(case)
        count = max(20, int(1000 * self.scale))
        nx, ny = 16, 16
        fields = []
        for k in range(count):
            values = [round(40 * math.sin((i + k) / 7.0) * math.cos((j + k) / 5.0)) * 0.25
                      for i in range(nx) for j in range(ny)]
            fields.append(values)
            write(os.path.join(work, "a%04d" % k), struct.pack("<%df" % len(values), *values))
        names = ["a%04d" % k for k in range(count)]
        # One compress run for all: -f writes a .Z even where it is not smaller.
        subprocess.run(["compress", "-f", "-b16"] + names, cwd=work, check=True)
        streams = ["%s.Z" % n for n in names]
        for name, stream in zip(names, streams):
            with open(os.path.join(work, stream), "rb") as f:
                data = f.read()
            write(os.path.join(work, name + ".arr"),
                  array_record("Title = {small %s} Delta = 1" % name, 4,
                               [(0, nx - 1), (0, ny - 1)], data, True))
        grs = "".join("GR %s %s.arr;" % (n, n) for n in names)
        write(os.path.join(work, "many.hgl"), ("IN;" + grs).encode())
        # The checked run prints every field with GP: each must be the
        # values written.
        gps = "".join("GP %s %%8.2f;" % n for n in names)
        write(os.path.join(work, "many_check.hgl"), ("IN;" + grs + gps).encode())

        def tables(lines):
            if len(lines) != count * ny:
                fail("GP printed %d rows, %d expected:\n%s"
                     % (len(lines), count * ny, "\n".join(lines[:5])))
            for k, values in enumerate(fields):
                for row in range(ny):
                    text = lines[k * ny + row]
                    j = ny - 1 - row
                    label, _, printed = text.partition(":")
                    got = [float(v) for v in printed.split()]
                    want = [values[i * ny + j] for i in range(nx)]
                    if int(label) != j or got != want:
                        fail("GR read %s wrongly, row %d:\n%s" % (names[k], j, text[:300]))

        mine = Command("korvid", [self.korvid, "many.hgl"], work,
                       check=korvid_check(commands=1 + 2 * count, extra_lines=tables)(work),
                       check_argv=[self.korvid, "many_check.hgl"])

        def decoded(label):
            def check(out, err):
                if len(out) != count * nx * ny * 4:
                    fail("%s decoded %d bytes, %d expected"
                         % (label, len(out), count * nx * ny * 4))
            return check

        refs = [Command("gzip", ["gzip", "-dc"] + streams, work, check=decoded("gzip")),
                Command("compress", ["compress", "-d", "-c"] + streams, work,
                        check=decoded("compress"))]
        (t_mine, t_gzip, t_comp), _ = compare(mine, refs, self.runs, self.wall)
        extra = " | %d arrays, %.1f us each" % (count, t_mine / count * 1e6)
        line(case, t_mine, "gzip -dc (one run)", t_gzip, extra)
        line(case, t_mine, "compress -d -c (one run)", t_comp)

    # -- contours

    def levels(self):
        return [round(-0.3 + 0.15 * k, 2) for k in range(9)]

    def gl(self, case, fill):
        work = self.dir(case)
        n = max(20, int(500 * math.sqrt(self.scale)))
        write_grid(work, "z", n, n)
        levels = self.levels()
        cmds = ["IN;SC0,%d,0,%d;GR z z.arr;" % (n - 1, n - 1)]
        if fill:
            # Each level fills what lies above it with its own pen and
            # outlines it, the lower levels first.
            for k, level in enumerate(levels):
                cmds.append("SP%d;GL z 3 %g;" % (2 + k, level))
        else:
            cmds.append("SP1;")
            cmds.extend("GL z edge %g;" % level for level in levels)
        write(os.path.join(work, "gl.hgl"), "".join(cmds).encode())
        count = 3 + len(levels) * (2 if fill else 1) + (0 if fill else 1)
        mine = Command("korvid", [self.korvid, "gl.hgl"], work,
                       check=korvid_check(commands=count, outputs=["gl.ps"])(work))
        frame = ["-R0/%d/0/%d" % (n - 1, n - 1), "-JX15c", "-P"]
        if fill:
            with open(os.path.join(work, "levels.cpt"), "w") as f:
                lo = -1.0
                for k, level in enumerate(levels + [2.0]):
                    # Below the lowest level korvid fills nothing.
                    rgb = PEN_RGB[1 + k] if k else "255/255/255"
                    f.write("%g %s %g %s\n" % (lo, rgb, level, rgb))
                    lo = level
            # -An: no contour labels, as korvid draws none.
            argv = ["gmt", "grdcontour", "z.nc", "-Clevels.cpt", "-N", "-An"] + frame
            label = "gmt grdcontour -N"
        else:
            argv = ["gmt", "grdcontour", "z.nc", "-C" + ",".join("%g" % v for v in levels)] + frame
            label = "gmt grdcontour"
        ref = Command("gmt", argv, work, stdout="gmt.ps", check=ps_output(work, "gmt.ps"))
        self.drawn(case, mine, ref, ("gl.ps", "gmt.ps"), label, "%d x %d, 9 levels" % (n, n))

    # -- raster

    def gc(self, case):
        work = self.dir(case)
        n = max(20, int(400 * math.sqrt(self.scale)))
        write_grid(work, "z", n, n)
        bounds = [-0.5 + 0.18 * k for k in range(11)]
        cmds = ["IN;SC-0.5,%g,-0.5,%g;GR z z.arr;" % (n - 0.5, n - 0.5)]
        with open(os.path.join(work, "classes.cpt"), "w") as f:
            for k in range(10):
                cmds.append("SP%d;GC z %g %g;" % (2 + k, bounds[k], bounds[k + 1]))
                rgb = PEN_RGB[2 + k]
                f.write("%g %s %g %s\n" % (bounds[k], rgb, bounds[k + 1], rgb))
        write(os.path.join(work, "gc.hgl"), "".join(cmds).encode())
        mine = Command("korvid", [self.korvid, "gc.hgl"], work,
                       check=korvid_check(commands=23, outputs=["gc.ps"])(work))
        ref = Command("gmt", ["gmt", "grdimage", "z.nc", "-Cclasses.cpt", "-JX15c", "-P"],
                      work, stdout="gmt.ps", check=ps_output(work, "gmt.ps"))
        self.drawn(case, mine, ref, ("gc.ps", "gmt.ps"), "gmt grdimage",
                   "%d x %d, 10 classes" % (n, n))

    # -- arrows

    def gv(self, case):
        work = self.dir(case)
        n = max(10, int(100 * math.sqrt(self.scale)))
        us, vs = [], []
        with open(os.path.join(work, "vec.dat"), "w") as f:
            for i in range(n):
                for j in range(n):
                    # A vortex: arrows turn around the middle.
                    dx, dy = (i - n / 2 + 0.5) / n, (j - n / 2 + 0.5) / n
                    u, v = round(-dy * 1.4, 4), round(dx * 1.4, 4)
                    us.append(u)
                    vs.append(v)
                    f.write("%d %d %.4f %.4f\n" % (i, j, u, v))
        for name, vals in (("u.txt", us), ("v.txt", vs)):
            with open(os.path.join(work, name), "w") as f:
                for i in range(n):
                    f.write(" ".join("%.4f" % vals[i * n + j] for j in range(n)) + "\n")
        # Arrow heads a third of a cell long: the character width sets them.
        cell_mm = 7200 / (n + 1) * 0.025
        write(os.path.join(work, "gv.hgl"),
              ("IN;SC-1,%d,-1,%d;SI%.3f,%.3f;SP3;GD u 2 0 1 %d 0 1 %d;GIu 0 i j u.txt\003"
               "GD v 2 0 1 %d 0 1 %d;GIv 0 i j v.txt\003GV u v 1 fill;"
               % (n, n, cell_mm * 0.04, cell_mm * 0.06, n, n, n, n)).encode())
        mine = Command("korvid", [self.korvid, "gv.hgl"], work,
                       check=korvid_check(commands=9, outputs=["gv.ps"])(work))
        write(os.path.join(work, "gv.gp"),
              ("set terminal postscript eps color size 15cm,15cm\n"
               "set output 'gnuplot.eps'\nunset key\nset xrange [-1:%d]\nset yrange [-1:%d]\n"
               "plot 'vec.dat' using 1:2:3:4 with vectors filled head lc rgb '#00a800'\n"
               % (n, n)).encode())
        ref = Command("gnuplot", ["gnuplot", "gv.gp"], work,
                      check=output_check(work, "gnuplot.eps", b"%!PS"))
        self.drawn(case, mine, ref, ("gv.ps", "gnuplot.eps"), "gnuplot with vectors",
                   "%d x %d arrows" % (n, n))

    # -- text grid

    def gi(self, case):
        work = self.dir(case)
        n = max(20, int(500 * math.sqrt(self.scale)))
        raw = struct.unpack("<%df" % (n * n), hill_values(n, n))
        # Rows of the file are the second dimension (y), columns the first.
        rows = [" ".join("%.4f" % raw[i * n + j] for i in range(n)) for j in range(n)]
        write(os.path.join(work, "grid.txt"), ("\n".join(rows) + "\n").encode())
        head = "IN;GD g 2 0 1 %d 0 1 %d;GIg 0 j i grid.txt\003" % (n, n)
        write(os.path.join(work, "gi.hgl"), head.encode())
        write(os.path.join(work, "gi_check.hgl"), (head + "GP g %12.4f\003").encode())

        def table(lines):
            # GP prints the rows from the highest index down: they must be
            # the file's rows read back.
            if len(lines) != n:
                fail("GP printed %d rows, %d expected:\n%s" % (len(lines), n, "\n".join(lines[:5])))
            for k, text in enumerate(lines):
                j = n - 1 - k
                label, _, values = text.partition(":")
                got = [float(v) for v in values.split()]
                want = [float(v) for v in rows[j].split()]
                if int(label) != j or len(got) != n or \
                        any(abs(a - b) > 1.5e-4 for a, b in zip(got, want)):
                    fail("GI read row %d wrongly:\n%s" % (j, text[:300]))

        mine = Command("korvid", [self.korvid, "gi.hgl"], work,
                       check=korvid_check(commands=4, extra_lines=table)(work),
                       check_argv=[self.korvid, "gi_check.hgl"])
        write(os.path.join(work, "gi.gp"),
              b"stats 'grid.txt' matrix nooutput\nprint STATS_records\n")

        def counted(out, err):
            if err.strip() != str(n * n):
                fail("gnuplot stats read %s values, %d expected" % (err.strip(), n * n))

        ref = Command("gnuplot", ["gnuplot", "gi.gp"], work, check=counted)
        (t_mine, t_ref), _ = compare(mine, [ref], self.runs, self.wall)
        line(case, t_mine, "gnuplot stats matrix", t_ref, " | %d values" % (n * n))

    # -- macros

    def macros(self, case):
        work = self.dir(case)
        commands = max(200, int(20_000 * self.scale))
        made = {}
        for count in (10, 4000):
            rng = random.Random(count)
            defs = "".join("$$m%04d=%d\003" % (k, (k * 37) % 9000) for k in range(count))
            refs = "".join("PU$m%04d,$m%04d;\n" % (rng.randrange(count), rng.randrange(count))
                           for _ in range(commands))
            name = "macros%d.hgl" % count
            write(os.path.join(work, name), ("IN;" + defs + refs).encode())

            def substituted(count=count):
                # The HP-GL copy of the checked run shows what the
                # interpreter received.
                with open(os.path.join(work, "copy%d.hgl" % count), "rb") as f:
                    copy = f.read()
                if b"$" in copy or copy.count(b"PU") < commands:
                    fail("macro references left unreplaced with %d macros" % count)

            made[count] = Command(
                "korvid", [self.korvid, name], work,
                check=korvid_check(commands=1 + count + commands, more=substituted)(work),
                check_argv=[self.korvid, "-hcopy%d.hgl" % count, name])
        (t_many, t_few), _ = compare(made[4000], [made[10]], self.runs, self.wall)
        # 4,000 macros may cost at most twice what 10 cost.
        line(case, t_many, "korvid with 10 macros", t_few,
             " | %d commands, 2 references each" % commands, self.goal(2.0))


    # -- the number formatter against snprintf

    def numbers(self, case):
        """The formatter's differential check at a size too large for the
        test suite: 2,000,000 values per conversion at scale 1."""
        check = os.path.join(os.path.dirname(self.korvid), "korvid_numcheck")
        if not os.access(check, os.X_OK):
            check = build_numcheck()
        count = max(1000, int(2_000_000 * self.scale))
        proc = subprocess.run([check, str(count), "7"], capture_output=True, text=True)
        out = proc.stdout.strip()
        if proc.returncode != 0 or not out.startswith("numcheck:"):
            fail("the number formatter differs from snprintf: %s %s" % (out, proc.stderr))
        print("%-9s %s" % (case, out[len("numcheck: "):]), flush=True)

    # -- PDF, PNG and SVG pages

    def pagecmp(self):
        if not hasattr(self, "_pagecmp"):
            path = os.path.join(os.path.dirname(self.korvid), "korvid_pagecmp")
            self._pagecmp = path if os.access(path, os.X_OK) else build_pagecmp()
        return self._pagecmp

    def paged_input(self, work, megabytes, writer=write_paged_hpgl):
        """The paged HP-GL and korvid's PostScript of it; returns the page
        count of the PostScript document."""
        size = max(60_000, int(megabytes * 1_000_000 * self.scale))
        writer(os.path.join(work, "plot.hgl"), size)
        Command("korvid", [self.korvid, "plot.hgl"], work,
                check=korvid_check(outputs=["plot.ps"])(work)).checked_run()
        with open(os.path.join(work, "plot.ps"), "rb") as f:
            pages = f.read().count(b"\n%%Page: ")
        if pages < 2:
            fail("the paged input drew %d pages" % pages)
        return pages

    def sample(self, pages):
        return sorted({1, (pages + 1) // 2, pages})

    def reference_pages(self, work, pages, dpi=150):
        """Ghostscript's anti-aliased rendering of the sample pages of
        plot.ps, as the page comparison of the test suite makes it."""
        wanted = self.sample(pages)
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                        "-r%d" % dpi, "-sPAPERSIZE=a4", "-dFIXEDMEDIA", "-dTextAlphaBits=4",
                        "-dGraphicsAlphaBits=4", "-sPageList=" + ",".join(map(str, wanted)),
                        "-sOutputFile=ref-%d.png", "plot.ps"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return {page: os.path.join(work, "ref-%d.png" % (k + 1)) for k, page in enumerate(wanted)}

    def same_page(self, reference, candidate, what):
        proc = subprocess.run([self.pagecmp(), reference, candidate], capture_output=True,
                              text=True)
        if proc.returncode != 0:
            fail("%s differs from the PostScript page: %s%s" % (what, proc.stdout, proc.stderr))

    def pdf_pages_like_ps(self, work, name, pages, refs):
        proc = subprocess.run(["qpdf", "--check", name], cwd=work, capture_output=True, text=True)
        if proc.returncode != 0:
            fail("qpdf rejects %s:\n%s" % (name, (proc.stdout + proc.stderr)[-2000:]))
        count = subprocess.run(["qpdf", "--show-npages", name], cwd=work, capture_output=True,
                               text=True).stdout.strip()
        if count != str(pages):
            fail("%s has %s pages, the PostScript %d" % (name, count, pages))
        if refs is None:
            return
        wanted = sorted(refs)
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r150",
                        "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                        "-sPageList=" + ",".join(map(str, wanted)), "-sOutputFile=pdf-%d.png",
                        name], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for k, page in enumerate(wanted):
            self.same_page(refs[page], os.path.join(work, "pdf-%d.png" % (k + 1)),
                           "page %d of %s" % (page, name))

    def page_files(self, work, pattern, pages):
        """The page files of a pattern: one per PostScript page, no more."""
        names = [pattern % n for n in range(1, pages + 2)]
        for name in names[:-1]:
            path = os.path.join(work, name)
            if not os.path.exists(path) or os.path.getsize(path) == 0:
                fail("no page file %s" % name)
        if os.path.exists(os.path.join(work, names[-1])):
            fail("more page files than the %d PostScript pages" % pages)
        return sum(os.path.getsize(os.path.join(work, n)) for n in names[:-1])

    def pdf(self, case, megabytes):
        work = self.dir(case)
        pages = self.paged_input(work, megabytes)
        refs = self.reference_pages(work, pages)
        checked = []

        def pdfs():
            self.pdf_pages_like_ps(work, "plot.pdf", pages, refs)
            self.pdf_pages_like_ps(work, "gs.pdf", pages, None)
            checked.append(True)

        mine = Command("korvid", [self.korvid, "-pplot.pdf", "plot.hgl"], work,
                       check=korvid_check(outputs=["plot.pdf"])(work))
        # The route a user takes without PDF output: PostScript, then ps2pdf.
        route = Command("ps2pdf", ["sh", "-c", '"$0" plot.hgl >/dev/null && ps2pdf plot.ps gs.pdf',
                                   self.korvid], work,
                        check=lambda out, err: pdfs())
        (t_mine, t_ref), _ = compare(mine, [route], self.runs, self.wall)
        size_mine = os.path.getsize(os.path.join(work, "plot.pdf"))
        size_ref = os.path.getsize(os.path.join(work, "gs.pdf"))
        line(case, t_mine, "korvid .ps + ps2pdf", t_ref,
             " | %d pages | PDF %5.2f MB, ps2pdf %5.2f MB%s"
             % (pages, size_mine / 1e6, size_ref / 1e6,
                self.limit(size_mine, size_ref, "ps2pdf's size")),
             self.goal(0.5 if megabytes >= 10 else 1.0))

    def png(self, case, dense=False):
        work = self.dir(case)
        pages = (self.paged_input(work, 0.2, write_dense_hpgl) if dense
                 else self.paged_input(work, 1))
        refs = self.reference_pages(work, pages)

        def pictures(out, err):
            self.page_files(work, "p-%d.png", pages)
            for page, ref in refs.items():
                self.same_page(ref, os.path.join(work, "p-%d.png" % page), "PNG page %d" % page)

        def gs_pages(prefix):
            def check(out, err):
                self.page_files(work, prefix + "-%d.png", pages)
            return check

        gs = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r150"]
        mine = Command("korvid", [self.korvid, "-pp-%d.png", "plot.hgl"], work,
                       check=lambda out, err: (korvid_check()(work)(out, err), pictures(out, err)))
        aa = Command("gs-aa", gs + ["-dGraphicsAlphaBits=4", "-dTextAlphaBits=4",
                                    "-sOutputFile=aa-%d.png", "plot.ps"], work,
                     check=gs_pages("aa"))
        plain = Command("gs", gs + ["-sOutputFile=gs-%d.png", "plot.ps"], work,
                        check=gs_pages("gs"))
        (t_mine, t_aa, t_plain), (p_mine, p_aa, _) = compare(mine, [aa, plain], self.runs,
                                                             self.wall)
        size_mine = self.page_files(work, "p-%d.png", pages)
        size_aa = self.page_files(work, "aa-%d.png", pages)
        size_plain = self.page_files(work, "gs-%d.png", pages)
        line(case, t_mine, "gs png16m anti-aliased", t_aa,
             " | %d pages | PNG %5.2f MB, gs %5.2f MB%s | peak korvid %5.1f MB, gs %5.1f MB"
             % (pages, size_mine / 1e6, size_aa / 1e6,
                self.limit(size_mine, size_aa, "gs's size"), mb(p_mine), mb(p_aa)),
             self.goal(0.5))
        line(case, t_mine, "gs png16m", t_plain,
             " | PNG %5.2f MB, gs %5.2f MB" % (size_mine / 1e6, size_plain / 1e6))

    def png_a0(self, case, dpi=300):
        """One A0 page at 300 dpi: what a large sheet costs in time and
        memory, against Ghostscript's anti-aliased rendering of korvid's
        PostScript of it (Ghostscript draws large pages in bands)."""
        work = self.dir(case)
        write_a0_plot(os.path.join(work, "plot.plt"))
        Command("korvid", [self.korvid, "plot.plt"], work,
                check=korvid_check(outputs=["plot.ps"])(work)).checked_run()

        def one_page(prefix):
            def check(out, err):
                self.page_files(work, prefix + "-%d.png", 1)
            return check

        mine = Command("korvid", [self.korvid, "-r%d" % dpi, "-pa0-%d.png", "plot.plt"], work,
                       check=lambda out, err: (korvid_check()(work)(out, err),
                                               one_page("a0")(out, err)))
        aa = Command("gs-aa", ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                               "-r%d" % dpi, "-dGraphicsAlphaBits=4", "-dTextAlphaBits=4",
                               "-sOutputFile=gs-%d.png", "plot.ps"], work, check=one_page("gs"))
        (t_mine, t_aa), (p_mine, p_aa) = compare(mine, [aa], self.runs, self.wall)

        def size(name):
            with open(os.path.join(work, name), "rb") as f:
                head = f.read(24)
            return struct.unpack(">II", head[16:24])

        line(case, t_mine, "gs png16m anti-aliased", t_aa,
             " | %d x %d px, gs %d x %d px | peak korvid %5.1f MB, gs %5.1f MB"
             % (size("a0-1.png") + size("gs-1.png") + (mb(p_mine), mb(p_aa))))

    def svg(self, case):
        work = self.dir(case)
        pages = self.paged_input(work, 1)
        refs = self.reference_pages(work, pages)

        def pictures(out, err):
            self.page_files(work, "p-%d.svg", pages)
            for page, ref in refs.items():
                png = os.path.join(work, "svg-%d.png" % page)
                subprocess.run(["rsvg-convert", "--dpi-x", "150", "--dpi-y", "150", "-b", "white",
                                "-o", png, os.path.join(work, "p-%d.svg" % page)], check=True)
                self.same_page(ref, png, "SVG page %d" % page)

        mine = Command("korvid", [self.korvid, "-pp-%d.svg", "plot.hgl"], work,
                       check=lambda out, err: (korvid_check()(work)(out, err), pictures(out, err)))
        ps = Command("korvid-ps", [self.korvid, "plot.hgl"], work,
                     check=korvid_check(outputs=["plot.ps"])(work))
        (t_mine, t_ps), _ = compare(mine, [ps], self.runs, self.wall)
        size_mine = self.page_files(work, "p-%d.svg", pages)
        line(case, t_mine, "korvid PostScript", t_ps,
             " | %d pages | SVG %5.2f MB, PostScript %5.2f MB"
             % (pages, size_mine / 1e6, os.path.getsize(os.path.join(work, "plot.ps")) / 1e6))

CASES = [
    ("hpgl-1mb", ["hp2xx"], lambda b: b.hpgl("hpgl-1mb", 1)),
    ("hpgl-10mb", ["hp2xx"], lambda b: b.hpgl("hpgl-10mb", 10)),
    ("hpgl-50mb", ["hp2xx"], lambda b: b.hpgl("hpgl-50mb", 50)),
    ("pe-20mb", ["hp2xx"], lambda b: b.pe("pe-20mb", 20)),
    ("pe-50mb", ["hp2xx"], lambda b: b.pe("pe-50mb", 50)),
    ("pe-pens-20mb", ["hp2xx"], lambda b: b.pe("pe-pens-20mb", 20, pens=True)),
    ("gr-z", ["compress", "gzip"], lambda b: b.gr("gr-z")),
    ("gr-many", ["compress", "gzip"], lambda b: b.gr_many("gr-many")),
    ("gl-lines", ["gmt"], lambda b: b.gl("gl-lines", False)),
    ("gl-fill", ["gmt"], lambda b: b.gl("gl-fill", True)),
    ("gc", ["gmt"], lambda b: b.gc("gc")),
    ("gv", ["gnuplot"], lambda b: b.gv("gv")),
    ("gi", ["gnuplot"], lambda b: b.gi("gi")),
    ("macros", [], lambda b: b.macros("macros")),
    ("numbers", [], lambda b: b.numbers("numbers")),
    ("pdf-1mb", ["gs", "ps2pdf", "qpdf"], lambda b: b.pdf("pdf-1mb", 1)),
    ("pdf-10mb", ["gs", "ps2pdf", "qpdf"], lambda b: b.pdf("pdf-10mb", 10)),
    ("png", ["gs"], lambda b: b.png("png")),
    ("png-dense", ["gs"], lambda b: b.png("png-dense", dense=True)),
    ("png-a0", ["gs"], lambda b: b.png_a0("png-a0")),
    ("svg", ["gs", "rsvg-convert"], lambda b: b.svg("svg")),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("korvid", nargs="?", help="korvid binary (default: a Release build)")
    parser.add_argument("--quick", action="store_true", help="short smoke run")
    parser.add_argument("--scale", type=float, help="input size factor (default 1)")
    parser.add_argument("--runs", type=int, help="timed runs per program (default 5)")
    parser.add_argument("--case", action="append", default=[],
                        help="run only cases with this name or prefix (repeatable)")
    parser.add_argument("--render", metavar="DIR", help="write PNG renderings here")
    parser.add_argument("--keep", metavar="DIR", help="keep inputs and outputs here")
    parser.add_argument("--wall", action="store_true",
                        help="time by the clock on the wall instead of CPU time")
    parser.add_argument("--no-install", action="store_true",
                        help="stop when a tool is missing instead of installing it")
    args = parser.parse_args()

    scale = args.scale if args.scale else (0.02 if args.quick else 1.0)
    runs = args.runs if args.runs else (2 if args.quick else 5)
    cases = [c for c in CASES
             if not args.case or any(c[0] == n or c[0].startswith(n) for n in args.case)]
    if not cases:
        sys.exit("bench: no case matches %s; cases: %s"
                 % (" ".join(args.case), " ".join(c[0] for c in CASES)))
    tools = [TIME] + [t for c in cases for t in c[1]]
    if args.render:
        tools.append("gs")
    ensure_tools(tools, not args.no_install)
    korvid = os.path.abspath(args.korvid) if args.korvid else build_korvid()
    if not os.access(korvid, os.X_OK):
        sys.exit("bench: %s is not an executable" % korvid)

    if args.keep:
        work = os.path.abspath(args.keep)
        os.makedirs(work, exist_ok=True)
    else:
        work = tempfile.mkdtemp(prefix="korvid_bench_")
    print("bench: %s, scale %g, %s seconds, median of %d runs after a checked run "
          "and a memory run" % (korvid, scale, "wall" if args.wall else "CPU (user+sys)", runs),
          flush=True)
    bench = Bench(korvid, work, scale, runs,
                  os.path.abspath(args.render) if args.render else None, args.wall)
    try:
        for _, _, run in cases:
            run(bench)
    except BenchError as e:
        sys.exit("bench: FAILED: %s" % e)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
