#!/usr/bin/env python3
"""DXF pages read back by ezdxf: korvid draws small plot files and a command
file as DXF, and every file must pass ezdxf's audit without an error, hold
the entities its page holds (counts by kind and layer) and lie where the
page does (extents in millimetres, worked out by hand below).

usage: dxf_check.py KORVID [CORPUS_SCRIPTS_DIR]

Needs python3-ezdxf (tests/check.sh installs it); ends with status 77
(skipped) without it.
"""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import ezdxf
    from ezdxf import bbox
except ImportError:
    # A Python of its own (pyenv, a venv) may lack the system's ezdxf.
    if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3" \
            and subprocess.run(["/usr/bin/python3", "-c", "import ezdxf"],
                               capture_output=True).returncode == 0:
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("dxf_check: python3-ezdxf missing, skipped")
    sys.exit(77)

MM_PER_PT = 25.4 / 72
MARGIN = 5 / 0.3527 * MM_PER_PT  # the ink's sheet has 5 mm about it (korvid's point)
PEN = 0.3527  # the default pen width, mm; its half reaches beyond the line

FILES = {
    # A line 100 x 50 mm in pen 1 (black), a 25 mm square filled in pen 2
    # (red): IN SP PA PD PU SP PA PM PD PM FP.
    "shape.plt": b"IN;SP1;PA0,0;PD4000,0,4000,2000;PU;SP2;PA0,0;PM0;"
                 b"PD1000,0,1000,1000,0,1000;PM2;FP;",
    # Three pages of one line each.
    "three.plt": b"IN;SP1;PA0,0;PD400,0;PG;PD400,400;PG;PD0,400;",
    # A command file's label: TEXT.
    "label.hgl": b"IN;SP1;PA1000,1000;LBHallo\x03",
}


def read(path):
    doc = ezdxf.readfile(path)
    audit = doc.audit()
    kinds = {}
    for e in doc.modelspace():
        key = (e.dxftype(), e.dxf.layer)
        kinds[key] = kinds.get(key, 0) + 1
    return doc, audit, kinds


def vertex_extents(msp):
    """The box of every line's and area's points (no pen widths)."""
    xs, ys = [], []
    for e in msp:
        if e.dxftype() == "LWPOLYLINE":
            pts = [(p[0], p[1]) for p in e.get_points()]
        elif e.dxftype() == "HATCH":
            pts = [(v[0], v[1]) for path in e.paths for v in path.vertices]
        else:
            continue
        xs += [p[0] for p in pts]
        ys += [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def near(a, b, tol=0.02):
    return abs(a - b) <= tol


def main():
    korvid = os.path.realpath(sys.argv[1])
    scripts = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "corpus")
    failures = []
    work = tempfile.mkdtemp(prefix="korvid_dxf_")
    try:
        for name, data in FILES.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        subprocess.run([sys.executable, os.path.join(scripts, "make_kicad.py"), work],
                       check=True, capture_output=True)

        def run(*args):
            subprocess.run([korvid, "-q"] + list(args), cwd=work, check=True, timeout=60)

        def check(path, what, ok):
            if not ok:
                failures.append("FAIL: %s: %s" % (path, what))

        def audited(path):
            doc, audit, kinds = read(os.path.join(work, path))
            check(path, "audit errors %s" % [e.message for e in audit.errors],
                  not audit.has_errors)
            return doc, kinds

        # The shape at true size on the sheet of its ink.
        run("-pshape.dxf", "shape.plt")
        doc, kinds = audited("shape.dxf")
        check("shape.dxf", "entities %s" % kinds,
              kinds == {("LWPOLYLINE", "PEN_000000"): 1, ("HATCH", "PEN_FF0000"): 1})
        line = doc.modelspace().query("LWPOLYLINE")[0]
        xs = [p[0] for p in line.get_points()]
        ys = [p[1] for p in line.get_points()]
        # The line's corner lies the margin and half the pen in from the sheet.
        check("shape.dxf", "line %s %s" % (xs, ys),
              near(max(xs) - min(xs), 100) and near(max(ys) - min(ys), 50) and
              near(min(xs), MARGIN + PEN / 2) and near(min(ys), MARGIN + PEN / 2))
        check("shape.dxf", "pen width %s" % line.dxf.const_width,
              near(line.dxf.const_width, PEN, 0.01))
        hatch = doc.modelspace().query("HATCH")[0]
        loop = hatch.paths[0]
        hx = [v[0] for v in loop.vertices]
        check("shape.dxf", "hatch %s" % hx, near(max(hx) - min(hx), 25))
        x0, y0, x1, y1 = vertex_extents(doc.modelspace())
        check("shape.dxf", "extents %s" % ((x0, y0, x1, y1),),
              near(x1 - x0, 100) and near(y1 - y0, 50))
        ext = bbox.extents(doc.modelspace())
        check("shape.dxf", "ezdxf's extents %s" % ext,
              ext.extmin.x >= 0 and ext.extmin.y >= 0 and ext.extmax.x <= 100 + PEN + 2 * MARGIN
              and ext.extmax.y <= 50 + PEN + 2 * MARGIN)
        lim = doc.header["$LIMMAX"]
        check("shape.dxf", "sheet %s" % (lim,),
              near(lim[0], 100 + PEN + 2 * MARGIN, 0.05) and
              near(lim[1], 50 + PEN + 2 * MARGIN, 0.05))
        check("shape.dxf", "units", doc.header["$INSUNITS"] == 4)

        # On A4, exact, the drawing fitted: the sheet is 210 x 297 mm.
        run("-Sa4", "-pa4.dxf", "shape.plt")
        doc, kinds = audited("a4.dxf")
        lim = doc.header["$LIMMAX"]
        check("a4.dxf", "sheet %s" % (lim,), near(lim[0], 210, 0.001) and near(lim[1], 297, 0.001))
        x0, y0, x1, y1 = vertex_extents(doc.modelspace())
        scale = 210 / (100 + PEN + 2 * MARGIN)
        check("a4.dxf", "extents %s" % ((x0, y0, x1, y1),),
              near(x1 - x0, 100 * scale, 0.05) and near(y1 - y0, 50 * scale, 0.05) and
              near((x0 + x1) / 2, 105, 0.05) and near((y0 + y1) / 2, 148.5, 0.05))

        # Turned a quarter: the sheet's sides swap.
        run("-R90", "-pturned.dxf", "shape.plt")
        doc, kinds = audited("turned.dxf")
        x0, y0, x1, y1 = vertex_extents(doc.modelspace())
        check("turned.dxf", "extents %s" % ((x0, y0, x1, y1),),
              near(x1 - x0, 50) and near(y1 - y0, 100))

        # A file per page, and only the pages asked for.
        run("-pthree%d.dxf", "three.plt")
        for page in (1, 2, 3):
            doc, kinds = audited("three%d.dxf" % page)
            check("three%d.dxf" % page, "entities %s" % kinds,
                  kinds == {("LWPOLYLINE", "PEN_000000"): 1})
        run("-n2", "-pone%d.dxf", "three.plt")
        check("one%d.dxf", "pages %s" % sorted(os.listdir(work)),
              os.path.exists(os.path.join(work, "one2.dxf")) and
              not os.path.exists(os.path.join(work, "one1.dxf")) and
              not os.path.exists(os.path.join(work, "one3.dxf")))

        # The board: every pad a hatch, tracks and outline lines.
        run("-pboard.dxf", "board-F_Cu.plt")
        doc, kinds = audited("board.dxf")
        check("board.dxf", "entities %s" % kinds,
              kinds.get(("HATCH", "PEN_000000"), 0) > 0 and
              kinds.get(("LWPOLYLINE", "PEN_000000"), 0) > 0)
        ext = bbox.extents(doc.modelspace())
        lim = doc.header["$LIMMAX"]
        check("board.dxf", "extents %s within %s" % (ext, lim),
              ext.extmin.x > 0 and ext.extmin.y > 0 and ext.extmax.x < lim[0] and
              ext.extmax.y < lim[1])

        # The command file's label as TEXT.
        run("-plabel.dxf", "label.hgl")
        doc, kinds = audited("label.dxf")
        texts = [t.dxf.text for t in doc.modelspace().query("TEXT")]
        check("label.dxf", "texts %s" % texts, texts == ["Hallo"])
    finally:
        shutil.rmtree(work)
    for f in failures:
        print(f)
    if failures:
        return 1
    print("ok: DXF pages read back by ezdxf %s" % ezdxf.__version__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
