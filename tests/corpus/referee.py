#!/usr/bin/env python3
"""Lays korvid's drawing of every corpus file beside hp2xx's and says, file
by file, how much of each drawing lies near the other's ink.

  referee.py KORVID [CORPUS] [--keep=DIR] [--seconds=N]   (CORPUS: /work/corpus)

korvid draws the first page as EPS (bounded by its ink), Ghostscript
rasterises it at about 400 pixels on its longer side; hp2xx draws the same
page as a bitmap (`hp2xx -q -N -P1:1 -m pbm`, the rasteriser of its PNG
mode, its plot size from the data). Each drawing's ink is cut to its own
bounding box and laid on one grid of 240 cells along the longer side (the
same grid for both, shaped as korvid's ink); a cell of one drawing counts as
near the other when the other has ink within 2 cells. The columns are the
share of korvid's ink near hp2xx's, of hp2xx's near korvid's, and the
smaller of the two; a file whose smaller share is below 0.9 is marked "*".

--keep=DIR keeps both rasters of every file there; --seconds=N starts no
file after N seconds (CI's budget) and says so. The referee reports, it
never judges: its status is 0 unless it cannot run
at all (no korvid, no hp2xx, no Ghostscript), so CI can print it without a
gate. A file either program cannot draw is listed with the reason.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

GRID = 240       # cells along the longer side of the shared box
NEAR = 2         # cells: ink this close to the other's counts as near
TIMEOUT = 120    # seconds per program and file


def read_pnm(path):
    """(width, height, rows) of a P4, P5 or P6 file; rows are lists of the
    column numbers that carry ink."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    need = 3 if data[:2] == b"P4" else 4
    while len(fields) < need:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    kind, width, height = fields[0], int(fields[1]), int(fields[2])
    rows = []
    if kind == b"P4":
        stride = (width + 7) // 8
        for y in range(height):
            v = int.from_bytes(data[pos + y * stride:pos + (y + 1) * stride], "big")
            cols = []
            top = stride * 8 - 1
            while v:
                low = v & -v
                x = top - (low.bit_length() - 1)
                if x < width:
                    cols.append(x)
                v ^= low
            rows.append(cols)
    elif kind in (b"P5", b"P6"):
        # Ink is any colour short of white: 1 where a sample is below 245.
        dark = bytes(1 if v < 245 else 0 for v in range(256))
        depth = 3 if kind == b"P6" else 1
        stride = width * depth
        for y in range(height):
            flags = data[pos + y * stride:pos + (y + 1) * stride].translate(dark)
            if depth == 3:
                merged = 0
                for c in range(3):
                    merged |= int.from_bytes(flags[c::3], "big")
                flags = merged.to_bytes(width, "big")
            cols, x = [], flags.find(1)
            while x >= 0:
                cols.append(x)
                x = flags.find(1, x + 1)
            rows.append(cols)
    else:
        raise ValueError("not a P4, P5 or P6 file")
    return width, height, rows


def ink_box(rows):
    ys = [y for y, cols in enumerate(rows) if cols]
    if not ys:
        return None
    xs0 = min(min(rows[y]) for y in ys)
    xs1 = max(max(rows[y]) for y in ys)
    return xs0, ys[0], xs1, ys[-1]


def cells(rows, box, gw, gh):
    """The set of grid cells (gw x gh) that the ink within box falls in."""
    x0, y0, x1, y1 = box
    sx = (gw - 1) / max(1, x1 - x0)
    sy = (gh - 1) / max(1, y1 - y0)
    out = set()
    for y in range(y0, y1 + 1):
        cy = int(round((y - y0) * sy))
        for x in rows[y]:
            out.add((int(round((x - x0) * sx)), cy))
    return out


def near_share(a, b):
    if not a:
        return 0.0
    grown = set()
    for (x, y) in b:
        for dx in range(-NEAR, NEAR + 1):
            for dy in range(-NEAR, NEAR + 1):
                grown.add((x + dx, y + dy))
    return sum(1 for c in a if c in grown) / len(a)


def run(cmd, cwd):
    try:
        r = subprocess.run(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=TIMEOUT)
        return r.returncode, r.stderr.decode("latin-1")[-400:]
    except subprocess.TimeoutExpired:
        return -1, "timeout"


def korvid_page(korvid, plot, work):
    code, err = run([korvid, "-P", "-e" + os.path.join(work, "k%d.eps"), plot], work)
    eps = os.path.join(work, "k1.eps")
    if not os.path.exists(eps):
        return None, "korvid: no page (status %d) %s" % (code, err.strip()[:80])
    box = None
    with open(eps, "rb") as f:
        for line in f:
            if line.startswith(b"%%BoundingBox:"):
                box = [float(v) for v in line.split()[1:5]]
                break
    if not box or box[2] <= box[0] or box[3] <= box[1]:
        return None, "korvid: empty page"
    side = max(box[2] - box[0], box[3] - box[1])
    dpi = max(1.0, min(2400.0, 400 * 72 / side))
    pgm = os.path.join(work, "k.pgm")
    code, err = run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                     "-sDEVICE=pgmraw", "-r%.3f" % dpi, "-sOutputFile=" + pgm, eps], work)
    if code != 0 or not os.path.exists(pgm):
        return None, "gs: cannot draw korvid's page"
    try:
        return read_pnm(pgm), None
    except (ValueError, IndexError) as e:
        return None, "korvid: unreadable picture (%s)" % e


def hp2xx_page(plot, work):
    pbm = os.path.join(work, "h.pbm")
    # hp2xx's swap file goes into the work folder too, so that two runs at
    # once never share one.
    code, err = run(["hp2xx", "-q", "-N", "-P1:1", "-m", "pbm", "-s", os.path.join(work, "h.swp"),
                     "-f", pbm, plot], work)
    if not os.path.exists(pbm) or os.path.getsize(pbm) == 0:
        return None, "hp2xx: no picture (status %d)" % code
    try:
        return read_pnm(pbm), None
    except (ValueError, IndexError) as e:
        return None, "hp2xx: unreadable picture (%s)" % e


def compare(korvid, plot, work):
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    k, why = korvid_page(korvid, plot, work)
    if k is None:
        return None, why
    h, why = hp2xx_page(plot, work)
    if h is None:
        return None, why
    kb, hb = ink_box(k[2]), ink_box(h[2])
    if kb is None or hb is None:
        return None, "no ink in " + ("korvid's" if kb is None else "hp2xx's") + " drawing"
    kw, kh = kb[2] - kb[0] + 1, kb[3] - kb[1] + 1
    if kw >= kh:
        gw, gh = GRID, max(1, round(GRID * kh / kw))
    else:
        gw, gh = max(1, round(GRID * kw / kh)), GRID
    kc, hc = cells(k[2], kb, gw, gh), cells(h[2], hb, gw, gh)
    return (near_share(kc, hc), near_share(hc, kc)), None


def plot_files(corpus):
    for top, dirs, files in os.walk(corpus):
        dirs[:] = sorted(d for d in dirs if d != "ref")
        for name in sorted(files):
            yield os.path.join(top, name)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    keep, budget = None, None
    for a in argv[1:]:
        if a.startswith("--keep="):
            keep = a[len("--keep="):]
            os.makedirs(keep, exist_ok=True)
        elif a.startswith("--seconds="):
            budget = float(a[len("--seconds="):])
    if not args:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    korvid = os.path.abspath(args[0])
    corpus = args[1] if len(args) > 1 else "/work/corpus"
    for tool in ("hp2xx", "gs"):
        if shutil.which(tool) is None:
            print("referee: %s not installed, nothing compared" % tool, file=sys.stderr)
            return 0
    if not os.access(korvid, os.X_OK) or not os.path.isdir(corpus):
        print("referee: no korvid at %s or no corpus at %s" % (korvid, corpus), file=sys.stderr)
        return 0
    work = tempfile.mkdtemp(prefix="referee-")
    started = time.monotonic()
    below = total = 0
    print("%-44s %7s %7s %7s" % ("file", "k~h", "h~k", "min"))
    try:
        for plot in plot_files(corpus):
            rel = os.path.relpath(plot, corpus)
            if budget is not None and time.monotonic() - started > budget:
                print("referee: stopped after %.0f s, before %s" % (budget, rel))
                break
            result, why = compare(korvid, os.path.abspath(plot), work)
            if keep:
                dest = os.path.join(keep, rel.replace("/", "_"))
                for name in ("k.pgm", "h.pbm"):
                    if os.path.exists(os.path.join(work, name)):
                        shutil.copy(os.path.join(work, name), dest + "." + name)
            if result is None:
                print("%-44s %s" % (rel, why))
                continue
            total += 1
            low = min(result)
            below += low < 0.9
            print("%-44s %7.3f %7.3f %7.3f%s" % (rel, result[0], result[1], low,
                                                 " *" if low < 0.9 else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d files below 0.9" % (below, total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
