#!/usr/bin/env python3
"""Inputs as they come and bounded costs, end to end.

usage: run_inputs.py KORVID [--no-limits]

Every input is read once: standard input, /dev/stdin, a process
substitution and a named FIFO draw every line of a plot file (counted in
the PostScript), and the outputs of /dev inputs land in the current folder.
Standard input is drawn as it comes: the first page's PostScript arrives
while the input is still open, and a stream larger than the file-size limit
(ulimit -f) goes through, as nothing of it is stored. A label without a
terminator is cut at 65536 bytes and the cut said; a page spool that cannot
be made or written ends the run with status 1; an SVG file that cannot be
written too. Plot-file polygons of 40,000 points are filled and edged whole;
a plot size of PS600000000,1 gives a page of at least a point.

With limits (not under the sanitizers, whose shadow memory an address-space
limit would refuse) SVG and standard input run under `ulimit -v`.
No check depends on time; a timeout only keeps a hang from stalling CI.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

KORVID = os.path.abspath(sys.argv[1])
LIMITS = "--no-limits" not in sys.argv[2:]
GUARD = 120  # seconds: only against a hang
failures = []


def check(name, ok, detail=""):
    print(("ok: " if ok else "FAIL: ") + name + ("" if ok else " " + detail))
    if not ok:
        failures.append(name)


def limits(fsize=None, vmem=None):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write that fails, not a kill
        if fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
        if vmem is not None and LIMITS:
            resource.setrlimit(resource.RLIMIT_AS, (vmem, vmem))
    return apply


def run(args, cwd, stdin=None, env=None, preexec_fn=None):
    # A session of its own, so that a hang is ended with everything it began.
    proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, preexec_fn=preexec_fn,
                            start_new_session=True)
    try:
        out, err = proc.communicate(stdin, timeout=GUARD)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        err = b"hangs"
    return subprocess.CompletedProcess(args, proc.returncode, out, err)


def lineto_count(data):
    return sum(1 for line in data.splitlines() if line.endswith(b" lineto"))


def lines_plot(n):
    """n vertical lines, one pen-down segment each."""
    return ("IN;SP1;\n" + "".join("PU%d,0;PD%d,4000;\n" % (i * 10, i * 10)
                                  for i in range(n))).encode()


def main():
    tmp = tempfile.mkdtemp(prefix="korvid-inputs-")
    n = 2000
    plot = lines_plot(n)
    with open(os.path.join(tmp, "lines.plt"), "wb") as f:
        f.write(plot)

    # --- Pipes draw every byte ----------------------------------------------
    r = run([KORVID, "-", "-p-"], tmp, stdin=plot)
    check("stdin '-' draws every line", r.returncode == 0 and lineto_count(r.stdout) == n,
          "status %d, %d lines" % (r.returncode, lineto_count(r.stdout)))

    cases = [
        ("/dev/stdin", "cat lines.plt | '%s' -P /dev/stdin -py.ps" % KORVID, "y.ps"),
        ("/dev/stdin, no output name", "cat lines.plt | '%s' -P /dev/stdin" % KORVID, "stdin.ps"),
        ("process substitution", "'%s' -P <(cat lines.plt) -pz.ps" % KORVID, "z.ps"),
        ("named FIFO", "rm -f f.plt; mkfifo f.plt; (cat lines.plt > f.plt &); '%s' f.plt" % KORVID,
         "f.ps"),
    ]
    for name, command, out in cases:
        r = run(["bash", "-c", command], tmp)
        path = os.path.join(tmp, out)
        count = lineto_count(open(path, "rb").read()) if os.path.exists(path) else -1
        check(name + " draws every line, output in the current folder",
              r.returncode == 0 and count == n,
              "status %d, %d lines in %s: %s" % (r.returncode, count, out, r.stderr[-300:]))
    check("no output beside a /dev input", not os.path.exists("/dev/y.ps"))

    r = run(["bash", "-c", "printf 'GIF89a' | '%s' - -pno.ps" % KORVID], tmp)
    check("a pipe of no HP-GL: status 1, no output",
          r.returncode == 1 and b"kein HP-GL" in r.stderr
          and not os.path.exists(os.path.join(tmp, "no.ps")), repr(r.stderr))

    # --- Standard input is drawn as it comes --------------------------------
    # The writer holds the input open after the first page until PostScript
    # has come out: a reader that waited for the end would never give any.
    page = b"IN;PS40000,30000;SP1;" + b"PU0,0;PD100,100;\n" * 40000 + b"PG;"
    proc = subprocess.Popen([KORVID, "-", "-p-"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = threading.Event()

    def writer():
        try:
            proc.stdin.write(page)
            proc.stdin.flush()
            first.wait(GUARD)
            proc.stdin.write(b"PU0,0;PD200,200;")
            proc.stdin.close()
        except BrokenPipeError:
            pass

    t = threading.Thread(target=writer)
    t.start()
    chunks = []
    while True:
        chunk = proc.stdout.read1(65536)
        if not chunk:
            break
        chunks.append(chunk)
        first.set()
    first.set()
    t.join()
    proc.wait()
    out = b"".join(chunks)
    check("stdin drawn before it ends", proc.returncode == 0 and lineto_count(out) == 40001,
          "status %s, %d lines" % (proc.returncode, lineto_count(out)))

    # A stream four times the file-size limit: nothing of it is kept in a
    # file (nor in memory: the address space is bounded too).
    big = b"IN;PS40000,30000;SP1;" + b"PU1,1;PD2,2;\n" * 1_500_000
    r = run([KORVID, "-", "-p-"], tmp, stdin=big,
            preexec_fn=limits(fsize=4 << 20, vmem=512 << 20))
    check("stdin of 20 MB under ulimit -f 4 MB", r.returncode == 0 and
          lineto_count(r.stdout) == 1_500_000,
          "status %d, %d lines: %s" % (r.returncode, lineto_count(r.stdout), r.stderr[-200:]))

    # --- A label without a terminator ---------------------------------------
    label = b"IN;SP1;PA100,100;LB" + b"A" * 200000
    r = run([KORVID, "-", "-p-"], tmp, stdin=label)
    said = b"Beschriftungen: 1 nach 65536 Bytes abgeschnitten, 134464 Bytes nicht gezeichnet!"
    check("a label is cut at 65536 bytes and the cut said",
          r.returncode == 0 and said in r.stderr, repr(r.stderr[-300:]))

    # --- The page spool -----------------------------------------------------
    # 300,000 points without PS: the page waits for its ink in a spool of
    # 25 bytes a point, beyond the 4 MB kept in memory.
    points = 300000
    spooled = b"IN;SP1;PU0,0;PD" + b",".join(b"%d,%d" % (i % 997, i % 991)
                                             for i in range(points)) + b";"
    spool_dir = os.path.join(tmp, "spool")
    os.mkdir(spool_dir)
    env = dict(os.environ, TMPDIR=spool_dir)
    r = run([KORVID, "-", "-p-"], tmp, stdin=spooled, env=env)
    check("a spooled page comes out whole", r.returncode == 0 and
          lineto_count(r.stdout) == points, "status %d, %d lines" % (r.returncode,
                                                                    lineto_count(r.stdout)))
    check("the spool leaves nothing in TMPDIR", os.listdir(spool_dir) == [])
    env = dict(os.environ, TMPDIR=os.path.join(tmp, "missing"))
    r = run([KORVID, "-", "-p-"], tmp, stdin=spooled, env=env)
    check("a spool TMPDIR cannot hold: status 1, said, no page",
          r.returncode == 1 and b"Seitenpuffer in " + env["TMPDIR"].encode() +
          b" nicht anlegbar" in r.stderr and lineto_count(r.stdout) == 0,
          "status %d: %r" % (r.returncode, r.stderr[-300:]))
    env = dict(os.environ, TMPDIR=spool_dir)
    r = run([KORVID, "-", "-p-"], tmp, stdin=spooled, env=env,
            preexec_fn=limits(fsize=1 << 20))
    check("a spool that cannot grow: status 1, said, no page",
          r.returncode == 1 and b"nicht schreibbar" in r.stderr and lineto_count(r.stdout) == 0,
          "status %d: %r" % (r.returncode, r.stderr[-300:]))

    # --- SVG ------------------------------------------------------------------
    full = os.path.join(tmp, "full.svg")
    os.symlink("/dev/full", full)
    r = run([KORVID, "lines.plt", "-pfull.svg"], tmp)
    check("an SVG file that cannot be written: status 1, said",
          r.returncode == 1 and b"SVG-Datei nicht schreibbar" in r.stderr, repr(r.stderr[-300:]))
    # 400,000 points in one path: the page is written as it is drawn, in the
    # memory of the path (24 bytes a point) and a buffer.
    with open(os.path.join(tmp, "dots.plt"), "wb") as f:
        f.write(b"IN;PS40000,30000;SP1;PU0,0;PD" +
                b",".join(b"%d,%d" % ((i * 7919) % 40000, (i * 104729) % 30000)
                          for i in range(400000)) + b";")
    r = run([KORVID, "dots.plt", "-pdots-%d.svg"], tmp, preexec_fn=limits(vmem=256 << 20))
    svg = os.path.join(tmp, "dots-1.svg")
    ok = r.returncode == 0 and os.path.exists(svg)
    if ok:
        text = open(svg, "rb").read()
        ok = text.count(b"L") == 400000 and text.endswith(b"</svg>\n")
    check("SVG of 400,000 points in one path under ulimit -v 256 MB", ok,
          "status %d: %r" % (r.returncode, r.stderr[-300:]))

    # --- Polygons and tiny pages --------------------------------------------
    import math
    m = 40000
    disc = "IN;SP1;PA5000,1000;PM0;PD" + ",".join(
        "%d,%d" % (5000 + 4000 * math.cos(2 * math.pi * i / m),
                   5000 + 4000 * math.sin(2 * math.pi * i / m)) for i in range(m)) + ";PM2;FP;EP;"
    r = run([KORVID, "-", "-p-"], tmp, stdin=disc.encode())
    # FP and EP each draw an edge to every point of the polygon.
    check("a polygon of 40,000 points filled and edged whole",
          r.returncode == 0 and lineto_count(r.stdout) == 2 * m,
          "status %d, %d lines" % (r.returncode, lineto_count(r.stdout)))
    tiny = b"IN;PS600000000,1;PA0,0;PD;PA1000,0;PU;"
    r = run([KORVID, "-", "-p-"], tmp, stdin=tiny)
    size = re.search(rb"/PageSize \[([0-9.]+) ([0-9.]+)\]", r.stdout)
    check("PS600000000,1: a PostScript page of at least 1 pt",
          r.returncode == 0 and size is not None and min(float(size.group(1)),
                                                         float(size.group(2))) >= 1, repr(size))
    gs = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", "-"],
                        input=r.stdout, capture_output=True, timeout=GUARD)
    check("PS600000000,1: Ghostscript takes the page", gs.returncode == 0, repr(gs.stderr[-300:]))
    r = run([KORVID, "-", "-p-.pdf"], tmp, stdin=tiny)
    box = re.search(rb"/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\](?: /UserUnit ([0-9]+))?", r.stdout)
    unit = float(box.group(3)) if box and box.group(3) else 1
    check("PS600000000,1: a PDF page of at least 1 pt",
          box is not None and min(float(box.group(1)), float(box.group(2))) * unit >= 0.999,
          repr(box))

    print("%d failed" % len(failures) if failures else "all passed")
    shutil.rmtree(tmp, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
