#!/usr/bin/env python3
"""Speed and memory of korvid, each as a ratio against a reference measured
in the same run on the same machine, so that the figures compare across
machines and over time.

  usage: bench/bench.py KORVID [SCALE]

SCALE (default 1) multiplies the sizes. Needs compress (ncompress) and awk.

  lzw      GR of an array whose 16 MB of floats are LZW-compressed, against
           `compress -d` of the same stream
  gi       GI of 2,000,000 numbers from a data file, against awk summing the
           same numbers
  draw     200,000 PD commands into PostScript, against awk printing the same
           lines
  memory   peak memory of the lzw run, against the 16 MB of values it holds
"""
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time


def run(argv, cwd, stdin=None):
    """Runs a program; returns (seconds, peak resident kB)."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, cwd=cwd, stdin=stdin or subprocess.DEVNULL,
                                stdout=null, stderr=null)
        _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("bench: %s failed with status %d" % (argv[0], status))
    return seconds, usage.ru_maxrss


def best(argv, cwd, repeat=3, stdin_path=None):
    """The fastest of a few runs: the least disturbed by the rest of the machine."""
    times = []
    for _ in range(repeat):
        stdin = open(stdin_path, "rb") if stdin_path else None
        try:
            times.append(run(argv, cwd, stdin)[0])
        finally:
            if stdin:
                stdin.close()
    return min(times)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def report(name, mine, reference, unit="s"):
    print("%-7s korvid %8.3f %s  reference %8.3f %s  ratio %6.2f"
          % (name, mine, unit, reference, unit, mine / reference))


def write_lzw_array(work, count):
    """big.arr: one record of `count` floats, LZW-compressed; plain.Z: the
    stream alone. Written in pieces, so that this process stays small: a
    child inherits its peak memory."""
    plain = os.path.join(work, "plain.bin")
    with open(plain, "wb") as f:
        for first in range(0, count, 65536):
            n = min(65536, count - first)
            f.write(struct.pack("<%df" % n, *(((first + i) % 1000) * 0.5
                                              for i in range(n))))
    with open(plain, "rb") as src, open(os.path.join(work, "plain.Z"), "wb") as dst:
        subprocess.run(["compress", "-c"], stdin=src, stdout=dst, check=True)
    length = os.path.getsize(os.path.join(work, "plain.Z"))
    header = b"Title = bench "
    with open(os.path.join(work, "big.arr"), "wb") as f, \
            open(os.path.join(work, "plain.Z"), "rb") as stream:
        f.write(struct.pack("<i", len(header)) + header)
        f.write(struct.pack("<iiii", -length, (4 << 16) | 1, 1, count))
        shutil.copyfileobj(stream, f)
    write(os.path.join(work, "lzw.hgl"), b"IN;GR a big.arr;")


def bench_lzw(korvid, work, scale):
    write_lzw_array(work, 4_000_000 * scale)
    mine = best([korvid, "lzw.hgl"], work)
    reference = best(["compress", "-d", "-c", "plain.Z"], work)
    report("lzw", mine, reference)


def bench_gi(korvid, work, scale):
    count = 2_000_000 * scale
    with open(os.path.join(work, "data.txt"), "w") as f:
        for i in range(0, count, 10):
            f.write(" ".join("%.4f" % ((i + k) * 0.001) for k in range(10)) + "\n")
    write(os.path.join(work, "gi.hgl"),
          ("IN;GD t 1 0 1 %d;GIt 0 i data.txt\003" % count).encode())
    mine = best([korvid, "gi.hgl"], work)
    reference = best(["awk", "{for (i = 1; i <= NF; i++) s += $i} END {print s}",
                      "data.txt"], work)
    report("gi", mine, reference)


def bench_draw(korvid, work, scale):
    count = 200_000 * scale
    with open(os.path.join(work, "draw.hgl"), "w") as hgl, \
            open(os.path.join(work, "pairs.txt"), "w") as pairs:
        hgl.write("IN;PU0,0;")
        for i in range(count):
            x, y = i % 9000, (i * 7) % 7000
            hgl.write("PD%d,%d;" % (x, y))
            pairs.write("%d %d\n" % (x, y))
        hgl.write("PU;")
    mine = best([korvid, "draw.hgl"], work)
    reference = best(["awk", "{printf \"%1.4f %1.4f lineto\\n\", $1 * 0.070866, "
                      "$2 * 0.070866}", "pairs.txt"], work)
    report("draw", mine, reference)


def bench_memory(korvid, work, scale):
    """Peak memory of the GR run of bench_lzw (its array file is reused),
    against the bytes of the values it was asked to hold. The floor is the
    peak of this script, which every child inherits (about 10 MB)."""
    count = 4_000_000 * scale
    _, peak_kb = run([korvid, "lzw.hgl"], work)
    report("memory", peak_kb / 1024.0, count * 4 / 1048576.0, "MB")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    korvid = os.path.abspath(sys.argv[1])
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    for tool in ("compress", "awk"):
        if shutil.which(tool) is None:
            sys.exit("bench: %s is missing" % tool)
    work = tempfile.mkdtemp(prefix="korvid_bench_")
    try:
        for bench in (bench_lzw, bench_gi, bench_draw, bench_memory):
            bench(korvid, work, scale)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
