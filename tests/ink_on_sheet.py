#!/usr/bin/env python3
"""Checks that every page of plot files keeps all its ink on its sheet.

  ink_on_sheet.py KORVID FILE... [-- KORVID_OPTIONS...]

Each file is converted to PostScript as a plot file (-P). Ghostscript's bbox
device then draws the document on a fixed sheet much larger than any page,
with every page's origin moved well inside it, so that it sees the ink that
the page itself would cut away (the plain bbox device stops at the page's
edge and never reports it). A page passes when its ink lies within the
sheet its %%PageBoundingBox names, to half a point. Prints one line per
failing page and a closing "N passed, N failed" line; exits 1 on a failure.
"""
import os
import re
import subprocess
import sys
import tempfile

# The sheet Ghostscript draws on, and where each page's origin lands on it:
# room for a page of 60 m either way.
HUGE = 400000
SHIFT = 200000


def pages_of(ps_text):
    """The sheet size of every page, from its %%PageBoundingBox."""
    return [(float(w), float(h)) for w, h in
            re.findall(r"^%%PageBoundingBox: 0 0 (\S+) (\S+)$", ps_text, re.M)]


def ink_of(ps_path):
    """The ink's box of every page, in the page's own coordinates."""
    install = "<< /Install {%d %d translate} >> setpagedevice" % (SHIFT, SHIFT)
    # The bbox device counts a path of a lone moveto as ink when it is
    # stroked with round caps; a printer paints nothing there, so such a
    # stroke only clears the path.
    lone_moveto = ("/stroke {0 {pop pop} {pop pop 1 add} {6 {pop} repeat 1 add} {} pathforall"
                   " 0 gt {systemdict /stroke get exec} {newpath} ifelse} bind def")
    run = subprocess.run(
        ["gs", "-q", "-r72", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", "-dFIXEDMEDIA",
         "-dDEVICEWIDTHPOINTS=%d" % HUGE, "-dDEVICEHEIGHTPOINTS=%d" % HUGE,
         "-c", install, lone_moveto, "-f", ps_path],
        capture_output=True, text=True, check=False)
    boxes = []
    for line in run.stderr.splitlines():
        m = re.match(r"%%HiResBoundingBox: (\S+) (\S+) (\S+) (\S+)", line)
        if m:
            x0, y0, x1, y1 = (float(v) - SHIFT for v in m.groups())
            boxes.append((x0, y0, x1, y1))
    return boxes, run.returncode


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    korvid = argv[1]
    files = argv[2:]
    options = []
    if "--" in files:
        cut = files.index("--")
        options = files[cut + 1:]
        files = files[:cut]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name in files:
            out = os.path.join(work, "page.ps")
            subprocess.run([korvid, "-P", "-p" + out] + options + [name],
                           capture_output=True, check=False)
            with open(out, encoding="latin-1") as f:
                sheets = pages_of(f.read())
            boxes, status = ink_of(out)
            if status != 0 or len(boxes) != len(sheets):
                print("%s: Ghostscript status %d, %d pages of ink for %d sheets"
                      % (name, status, len(boxes), len(sheets)))
                failed += 1
                continue
            for n, ((w, h), (x0, y0, x1, y1)) in enumerate(zip(sheets, boxes), 1):
                empty = x1 <= x0 or y1 <= y0
                if empty or (x0 >= -0.5 and y0 >= -0.5 and x1 <= w + 0.5 and y1 <= h + 0.5):
                    passed += 1
                else:
                    print("%s page %d: ink %.1f %.1f %.1f %.1f beyond its %.1f x %.1f sheet"
                          % (name, n, x0, y0, x1, y1, w, h))
                    failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
