#!/usr/bin/env python3
"""End-to-end table of korvid's command line.

usage: run_cli.py KORVID

Every row runs the real binary in a fresh folder holding the small fixtures
below and checks the exit status, standard output and standard error line by
line (or, where the output is a document, its first bytes), and which files
must and must not exist afterwards. Then the pipes: a plot file through
standard input to a PDF that qpdf accepts and to PostScript that Ghostscript
accepts, and the HP-GL copy of a plot file read back into the same drawing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

BANNER = "Korvid Vers. 0.98"

FIXTURES = {
    # IN SP PA PD LB: 5 commands.
    "a.plt": b"IN;SP1;PA100,100;PD500,500;LBok\x03",
    # IN SP PA PD: 4 commands.
    "b.plt": b"IN;SP2;PA0,0;PD300,300;",
    # The plot file and a command file of the same stem: 6 commands and 1.
    "gp.plt": b"in;sp1;pa10,10;pd20,20;pd30,10;pu;",
    "gp.hgl": b"IN;",
    # Two pages: IN SP PA PD PG PD, 6 commands.
    "two.plt": b"IN;SP1;PA0,0;PD100,100;PG;PD200,200;",
    # IN DT SP PA PD LB: 6 commands.
    "cmd.hgl": b"IN;DT@;SP1;PA100,100;PD500,500;LBok@",
    # No plot files, whatever their letters spell further on.
    "img.png": b"\x89PNG\r\n\x1a\n\0\0\0\rIHDRIN;PD1,1;",
    "doc.pdf": b"%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n%%EOF\n",
    "empty.plt": b"",
    "fold/": None,
    "outdir/": None,
    # Three pages: IN SP PA PD PG PD PG PD, 8 commands.
    "three.plt": b"IN;SP1;PA0,0;PD100,100;PG;PD200,200;PG;PD300,300;",
    # Pen 2 gets its colour from the file: IN PC SP PA PD, 5 commands.
    "pc.plt": b"IN;PC2,0,0,255;SP2;PA0,0;PD300,300;",
}

PS, PDF, PNG, SVG = b"%!PS-Adobe", b"%PDF-", b"\x89PNG", b"<?xml"


def wrote(*names):
    return ["Geschrieben: " + n for n in names]


def refusal_no_hpgl(name):
    return ["File %s: kein HP-GL gefunden, keine Plotdatei!" % name]


# Each row: name, arguments, standard input (a fixture or None), status,
# standard output (a list of lines; "..." stands for any lines; bytes: the
# document's first bytes), standard error (lines), files that must exist
# (name, or (name, first bytes)), files that must not exist.
ROWS = [
    ("usage", [], None, 0, ["Aufruf: korvid <file>"], ["Optionen: korvid --help"], [], []),
    ("help", ["--help"], None, 0,
     ["usage: korvid [options] input...", "...", "Options:",
      "  -p[NAME]*", "  -o NAME*", "  -e[NAME]*", "  -h[NAME]*", "  -P *", "  -SPAPER*", "  -rDPI*",
      "  -RDEG*", "  -MWxH*", "  -N *", "  -WLIST*", "  -FLIST*", "  -B *", "  -X *", "  -nPAGES*",
      "  -T *", "  -q *",
      "  -Cxx*", "  -Dname=value*", "  -Enumber*", "  -G *", "  -V *", "  --help*"],
     [], [], []),
    ("help wins over an input", ["--help", "a.plt"], None, 0, ["usage: *", "..."], [], [],
     ["a.ps"]),
    ("version", ["--version"], None, 0, ["korvid 0.98"], [], [], []),
    ("-V", ["-V"], None, 0, ["korvid 0.98"], [], [], []),
    ("plot file", ["a.plt"], None, 0, [BANNER, "5 commands processed"], wrote("a.ps"),
     [("a.ps", PS)], ["a.hgl"]),
    ("command file", ["cmd.hgl"], None, 0, [BANNER, "6 commands processed"], wrote("cmd.ps"),
     [("cmd.ps", PS)], []),
    ("sheet on a named paper", ["-Sa3,landscape", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("a.ps"), [("a.ps", PS)], []),
    ("unknown paper", ["-Sa9", "a.plt"], None, 1, [],
     ["Option -S a9 unbekannt: erlaubt sind a0 bis a6, *"], [], ["a.ps"]),
    ("extension in capitals", ["-pout.PDF", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("out.PDF"), [("out.PDF", PDF)], ["a.ps"]),
    ("PS in capitals", ["-pout.PS", "cmd.hgl"], None, 0,
     [BANNER, "6 commands processed"], wrote("out.PS"), [("out.PS", PS)], ["cmd.ps"]),
    ("unknown extension", ["-pout.txt", "a.plt"], None, 1, [],
     ["Ausgabe out.txt: unbekannte Endung (.ps .eps .pdf .svg .png .dxf)!"], [],
     ["out.txt", "a.ps"]),
    ("-p and a name", ["-p", "out.pdf", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("out.pdf"), [("out.pdf", PDF)], ["a.ps"]),
    ("-o and a name", ["-o", "out.svg", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("out.svg"), [("out.svg", SVG)], ["a.ps"]),
    ("--output=", ["--output=out.png", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("out.png"), [("out.png", PNG)], ["a.ps"]),
    ("-o without a name", ["a.plt", "-o"], None, 1, [], ["Option -o ohne Namen!"], [],
     ["a.ps"]),
    ("unknown long option", ["--bogus", "a.plt"], None, 1, [],
     ["Option --bogus unbekannt (korvid --help)!"], [], ["a.ps"]),
    ("typed plot file beats the .hgl", ["gp.plt"], None, 0,
     [BANNER, "6 commands processed"], wrote("gp.ps"), ["gp.ps"], []),
    ("stem reads the command file", ["gp"], None, 0,
     [BANNER, "1 commands processed"], wrote("gp.ps"), ["gp.ps"], []),
    ("HP-GL copy of a plot file", ["-hcopy", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("a.ps", "copy.hgl"), ["a.ps", "copy.hgl"], []),
    ("copy never replaces its plot file", ["-P", "-hgp.hgl", "gp.hgl"], None, 1,
     [BANNER, "File gp.hgl nicht beschreibbar!"], wrote("gp.ps"), [("gp.hgl", b"IN;")], []),
    ("missing plot file", ["missing.plt"], None, 1,
     [BANNER, "File missing.plt nicht lesbar!", "HP-File missing.plt nicht lesbar!"], [],
     [], ["missing.ps", "missing.hgl"]),
    ("missing command file", ["missing.txt"], None, 1,
     [BANNER, "File missing.hgl nicht lesbar!", "HP-File missing.hgl nicht lesbar!"], [],
     [], ["missing.ps"]),
    ("folder", ["fold"], None, 1, [BANNER], ["File fold ist ein Ordner, keine Plotdatei!"],
     [], ["fold.ps"]),
    ("PNG image", ["img.png"], None, 1, [BANNER], refusal_no_hpgl("img.png"), [], ["img.ps"]),
    ("PNG image with -P", ["-P", "img.png"], None, 1, [BANNER], refusal_no_hpgl("img.png"),
     [], ["img.ps"]),
    ("PDF document", ["doc.pdf"], None, 1, [BANNER], refusal_no_hpgl("doc.pdf"), [],
     ["doc.ps"]),
    ("empty plot file", ["empty.plt"], None, 1, [BANNER], refusal_no_hpgl("empty.plt"), [],
     ["empty.ps"]),
    ("several inputs", ["a.plt", "b.plt"], None, 0,
     [BANNER, "5 commands processed", "4 commands processed"], wrote("a.ps", "b.ps"),
     ["a.ps", "b.ps"], []),
    ("several inputs, one fails", ["a.plt", "empty.plt", "b.plt"], None, 1,
     [BANNER, "5 commands processed", "4 commands processed"],
     wrote("a.ps") + refusal_no_hpgl("empty.plt") + wrote("b.ps"), ["a.ps", "b.ps"],
     ["empty.ps"]),
    ("several inputs, one output name", ["-pall.pdf", "a.plt", "b.plt"], None, 1, [],
     ["Ausgabe all.pdf nur bei einer Eingabe (mehrere: -pOrdner/ oder -p.pdf)!"], [],
     ["all.pdf", "a.ps", "b.ps"]),
    ("several inputs, one kind", ["-p.pdf", "a.plt", "b.plt"], None, 0,
     [BANNER, "5 commands processed", "4 commands processed"], wrote("a.pdf", "b.pdf"),
     [("a.pdf", PDF), ("b.pdf", PDF)], ["a.ps", "b.ps"]),
    ("several inputs, one folder", ["-poutdir/", "a.plt", "b.plt"], None, 0,
     [BANNER, "5 commands processed", "4 commands processed"],
     wrote("outdir/a.ps", "outdir/b.ps"), ["outdir/a.ps", "outdir/b.ps"], ["a.ps"]),
    ("several inputs, one copy", ["-h", "a.plt", "b.plt"], None, 1, [],
     ["HP-GL-Kopie -h nur bei einer Eingabe!"], [], ["hplog.hgl", "a.ps"]),
    ("standard input to PDF", ["-", "-p-.pdf"], "a.plt", 0, PDF,
     [BANNER, "5 commands processed"], [], ["-.pdf", "-.ps"]),
    ("standard input to PostScript", ["-"], "a.plt", 0, PS,
     [BANNER, "5 commands processed"], [], ["-.ps"]),
    ("standard input to a file", ["-", "-pin.pdf"], "a.plt", 0,
     [BANNER, "5 commands processed"], wrote("in.pdf"), [("in.pdf", PDF)], ["-.ps"]),
    ("plot file to standard output", ["a.plt", "-p-"], None, 0, PS,
     [BANNER, "5 commands processed"], [], ["a.ps", "-.ps"]),
    ("command file to standard output", ["-p-", "cmd.hgl"], None, 0, PS,
     [BANNER, "6 commands processed"], [], ["cmd.ps", "-.ps"]),
    ("/dev/stdout", ["-p/dev/stdout", "a.plt"], None, 0, PS,
     [BANNER, "5 commands processed"], [], ["a.ps"]),
    ("one page only to standard output", ["two.plt", "-p-.png"], None, 1, PNG,
     [BANNER, "6 commands processed",
      "Standardausgabe: nur die erste Seite, 1 weitere nicht geschrieben!"], [], ["-.png"]),
    ("empty standard input", ["-"], "empty.plt", 1, [], [BANNER] + refusal_no_hpgl("-"),
     [], ["-.ps"]),
    ("standard input twice", ["-", "-"], "a.plt", 1, [],
     ["Standardeingabe - nur als einzige Eingabe!"], [], ["-.ps"]),
]

# Files a run must leave as they were, and the fixtures of the rows below.
EARLIER = b"%!PS-Adobe-3.0 an earlier run's file\n"
FIXTURES.update({
    "a.hpgl": b"IN;SP1;PA0,0;PD10,10;",
    "d1/": None,
    "d2/": None,
    "d1/a.plt": b"IN;SP1;PA0,0;PD10,10;",
    "lm.plt": b"IN;SP1;PD10,10;LM1;",
    "cut.plt": b"IN;PS4000,3000;SP1;PD8000,100;",
    "d2/a.plt": b"IN;SP1;PA0,0;PD20,20;",
    "p-2.svg/": None,
    "p-2.png/": None,
    "p-2.eps/": None,
    "gone.ps": EARLIER,
    "gone2.ps": EARLIER,
})

ACCEPTED_DPI = ": erlaubt ist eine ganze Zahl von 10 bis 1200 (Punkte je Zoll, -r300)!"
ACCEPTED_PAPER = ": erlaubt sind a0 bis a6, *"
NO_INPUT = "Keine Eingabe angegeben! Aufruf: korvid [Optionen] Eingabe... (korvid --help)"


def page_refused(page, name):
    return ["Seite %d: Datei %s nicht beschreibbar (ist ein Ordner)!" % (page, name)]


ROWS += [
    # Values of -S and -r: refused before anything is written, one line
    # saying what is accepted; after a space the next argument is the value.
    ("paper suffix misspelt", ["-Sa4,landscap", "a.plt"], None, 1, [],
     ["Option -S a4,landscap unbekannt" + ACCEPTED_PAPER], [], ["a.ps"]),
    ("no such paper", ["-Sfoo", "a.plt"], None, 1, [],
     ["Option -S foo unbekannt" + ACCEPTED_PAPER], [], ["a.ps"]),
    ("-S without a paper", ["a.plt", "-S"], None, 1, [],
     ["Option -S ohne Papier" + ACCEPTED_PAPER], [], ["a.ps"]),
    ("-S, a space and a paper", ["-S", "a3,landscape", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("a.ps"), [("a.ps", PS)], []),
    ("-S, a space and an input", ["-S", "a.plt"], None, 1, [],
     ["Option -S a.plt unbekannt" + ACCEPTED_PAPER], [], ["a.ps"]),
    ("dpi not a number", ["-rabc", "a.plt"], None, 1, [],
     ["Option -r abc ungueltig" + ACCEPTED_DPI], [], ["a.ps"]),
    ("dpi too low", ["-r5", "-pa.png", "a.plt"], None, 1, [],
     ["Option -r 5 ungueltig" + ACCEPTED_DPI], [], ["a.png"]),
    ("dpi too high", ["-r20000", "a.plt"], None, 1, [],
     ["Option -r 20000 ungueltig" + ACCEPTED_DPI], [], ["a.ps"]),
    ("dpi with a fraction", ["-r150.5", "a.plt"], None, 1, [],
     ["Option -r 150.5 ungueltig" + ACCEPTED_DPI], [], ["a.ps"]),
    ("-r without a value", ["a.plt", "-r"], None, 1, [],
     ["Option -r ohne Wert" + ACCEPTED_DPI], [], ["a.ps"]),
    ("-r, a space and a value", ["-r", "300", "-pa.png", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("a.png"), [("a.png", PNG)], ["300.ps", "a.ps"]),
    # Options without an input: the console's lines stay, standard error
    # says what is missing.
    ("paper, no input", ["-Sa4"], None, 1,
     [BANNER, "File .hgl nicht lesbar!", "HP-File .hgl nicht lesbar!"], [NO_INPUT], [],
     [".ps"]),
    ("output, no input", ["-pout.pdf"], None, 1,
     [BANNER, "File .hgl nicht lesbar!", "HP-File .hgl nicht lesbar!"], [NO_INPUT], [],
     ["out.pdf"]),
    ("dpi, no input", ["-r300"], None, 1, [BANNER, "..."], [NO_INPUT], [], [".ps"]),
    ("options ended, no input", ["--"], None, 1, [BANNER, "..."], [NO_INPUT], [], [".ps"]),
    ("an ignored letter, no input", ["-v"], None, 1, [BANNER, "..."], [NO_INPUT], [], []),
    ("a question mark, no input", ["-?"], None, 1, [BANNER, "..."], [NO_INPUT], [], []),
    ("-P, no input", ["-P"], None, 1,
     [BANNER, "File  nicht lesbar!", "HP-File  nicht lesbar!"], [NO_INPUT], [], []),
    # Two inputs into one output name: refused, naming both.
    ("two inputs, one stem", ["a.plt", "a.hpgl"], None, 1, [],
     ["Eingaben a.plt und a.hpgl schreiben beide a.ps: *"], [], ["a.ps"]),
    ("two inputs, one name in a folder", ["-poutdir/.pdf", "d1/a.plt", "d2/a.plt"], None, 1,
     [], ["Eingaben d1/a.plt und d2/a.plt schreiben beide outdir/a.pdf: *"], [],
     ["outdir/a.pdf"]),
    # With several inputs, a plot file's notes name the input they belong to.
    ("notes of several inputs", ["lm.plt", "cut.plt"], None, 0,
     [BANNER, "4 commands processed", "4 commands processed"],
     ["lm.plt: Nicht gezeichnete Befehle: LM 1",
      "Geschrieben: lm.ps",
      "korvid: cut.plt: Seite 1: ein Teil der Zeichnung liegt ausserhalb des Blatts von "
      "283 x 213 pt und ist abgeschnitten, wie ein Plotter ihn abschneidet",
      "Geschrieben: cut.ps"], [("lm.ps", PS), ("cut.ps", PS)], []),
    ("one input twice", ["b.plt", "b.plt"], None, 1, [],
     ["Eingaben b.plt und b.plt schreiben beide b.ps: *"], [], ["b.ps"]),
    # A page whose file cannot be opened ends the run; the pages before it
    # are whole.
    ("SVG page file is a folder", ["three.plt", "-pp-%d.svg"], None, 1,
     [BANNER, "..."], page_refused(2, "p-2.svg") + wrote("p-1.svg"), [("p-1.svg", SVG)],
     ["p-3.svg"]),
    ("PNG page file is a folder", ["three.plt", "-pp-%d.png"], None, 1,
     [BANNER, "..."], page_refused(2, "p-2.png") + wrote("p-1.png"), [("p-1.png", PNG)],
     ["p-3.png"]),
    ("EPS page file is a folder", ["three.plt", "-ep-%d.eps"], None, 1,
     [BANNER, "..."], page_refused(2, "p-2.eps") + wrote("p-1.eps"), [("p-1.eps", PS)],
     ["p-3.eps"]),
    # The input is checked before any output is opened: an earlier file of
    # the output's name stays as it was.
    ("missing command file keeps the earlier output", ["gone"], None, 1,
     [BANNER, "File gone.hgl nicht lesbar!", "HP-File gone.hgl nicht lesbar!"], [],
     [("gone.ps", EARLIER)], []),
    ("missing plot file keeps the earlier output", ["gone2.plt"], None, 1,
     [BANNER, "File gone2.plt nicht lesbar!", "HP-File gone2.plt nicht lesbar!"], [],
     [("gone2.ps", EARLIER)], []),
]


# The page and pen options: accepted values run, and every value that means
# nothing is refused before anything is written, in one line.
ROWS += [
    ("pen options", ["-W0.5", "-W4=0.25", "-Fblack", "-F2=#c00000", "-B", "-X", "a.plt"],
     None, 0, [BANNER, "5 commands processed"], wrote("a.ps"), [("a.ps", PS)], []),
    ("sheet options", ["-N", "-R270", "-M200x150", "-Sa4", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("a.ps"), [("a.ps", PS)], []),
    ("picture width only", ["-M180", "-pout.pdf", "a.plt"], None, 0,
     [BANNER, "5 commands processed"], wrote("out.pdf"), [("out.pdf", PDF)], []),
    ("quiet", ["-q", "a.plt"], None, 0, [], [], [("a.ps", PS)], []),
    ("quiet command file", ["-q", "cmd.hgl"], None, 0, [], [], [("cmd.ps", PS)], []),
    ("quiet run that fails says it", ["-q", "empty.plt"], None, 1, [],
     [BANNER] + refusal_no_hpgl("empty.plt"), [], ["empty.ps"]),
    ("pages 2 to 3 as SVG", ["-n2:3", "-pp%d.svg", "three.plt"], None, 0,
     [BANNER, "8 commands processed"], wrote("p2.svg", "p3.svg"),
     [("p2.svg", SVG), ("p3.svg", SVG)], ["p1.svg"]),
    ("pages 2 on as EPS", ["-n2-", "-ep%d.eps", "three.plt"], None, 0,
     [BANNER, "8 commands processed"], wrote("p2.eps", "p3.eps"),
     [("p2.eps", b"%!PS-Adobe-2.0 EPSF"), ("p3.eps", b"%!PS-Adobe-2.0 EPSF")], ["p1.eps"]),
    ("page 1 only as PNG", ["-n:1", "-pp%d.png", "three.plt"], None, 0,
     [BANNER, "8 commands processed"], wrote("p1.png"), [("p1.png", PNG)],
     ["p2.png", "p3.png"]),
    ("pages beyond the last", ["-n4", "three.plt"], None, 1,
     [BANNER, "8 commands processed"],
     wrote("three.ps") + ["Seiten ab 4 verlangt, die Eingabe hat 3, keine geschrieben!"],
     ["three.ps"], []),
]
for option, accepted in [
        ("-W", "Stiftbreiten in mm von 0 bis 20*"),
        ("-F", "Stiftfarben, alle Stifte (-Fblack)*"),
        ("-R", "Drehung 0, 90, 180 oder 270 Grad (-R90)!"),
        ("-M", "Bildgroesse in mm*"),
        ("-n", "Seiten ab 1*")]:
    for value in {"-W": ["", "x", "-1", "21", "1=", "256=0.3", "0.3,,", "1,5"],
                  "-F": ["", "purple", "4=", "4=#12345", "4=gg0000", "300=red"],
                  "-R": ["", "45", "-90", "360", "90x"],
                  "-M": ["", "0x3", "x", "200x", "200x-1", "1e9", "axb", "40000"],
                  "-n": ["", "0", "3:2", ":", "a", "2:x", "1:2:3"]}[option]:
        ROWS.append(("refused %s%s" % (option, value), [option + value, "-pout.pdf", "a.plt"],
                     None, 1, [], ["Option %s%s: %s" % (option, value, accepted)], [],
                     ["out.pdf", "a.ps"]))
for flag in ["-B", "-X", "-N", "-T", "-q"]:
    ROWS.append(("refused %sx" % flag, [flag + "x", "a.plt"], None, 1, [],
                 ["Option %sx: ohne Wert (%s)!" % (flag, flag)], [], ["a.ps"]))


def controls_content(korvid, failures, cairo):
    """What the page and pen options change on the page: the PostScript's
    pen colours and widths, the PDF's page sizes, the SVG's paper."""
    work = tempfile.mkdtemp(prefix="korvid_controls_")
    try:
        make_fixtures(work)

        def run(args, output):
            subprocess.run([korvid, "-q"] + args, cwd=work, check=True, timeout=60)
            with open(os.path.join(work, output), "rb") as f:
                return f.read()

        # (arguments, output, texts it must hold, texts it must not)
        cases = [
            # The file's PC stands over -F unless -X says otherwise; -B over all.
            (["pc.plt"], "pc.ps", [b"0.000 0.000 1.000 setrgbcolor 1.00 setlinewidth"], []),
            (["-F2=00ff00", "pc.plt"], "pc.ps",
             [b"0.000 0.000 1.000 setrgbcolor"], [b"0.000 1.000 0.000 setrgbcolor"]),
            (["-X", "-F2=00ff00", "-W2=0.7", "pc.plt"], "pc.ps",
             # 0.7 mm at 0.3527 mm a point
             [b"0.000 1.000 0.000 setrgbcolor 1.98 setlinewidth"], [b"0.000 0.000 1.000"]),
            (["-B", "pc.plt"], "pc.ps", [b"0.000 0.000 0.000 setrgbcolor"],
             [b"0.000 0.000 1.000"]),
            # Where the file sets no colour, -F gives it; pen 2 is red without.
            (["-F2=00ff00", "b.plt"], "b.ps", [b"0.000 1.000 0.000 setrgbcolor"], []),
            (["b.plt"], "b.ps", [b"1.000 0.000 0.000 setrgbcolor"], []),
            # Command files keep their pens.
            (["-Fgreen", "-B", "-X", "-W3", "cmd.hgl"], "cmd.ps", [], [b"0.600 0.000"]),
            # Turned sheets and named papers, exact to the point.
            (["-R90", "-Sa4", "three.plt"], "three.ps",
             [b"<< /PageSize [595.28 841.89] >> setpagedevice", b"\n90 rotate\n"], []),
            (["-Sletter", "three.plt"], "three.ps",
             [b"<< /PageSize [612.00 792.00] >> setpagedevice"], [b" rotate\n"]),
        ]
        if cairo:
            cases += [
                (["-Sa4", "-pa4.pdf", "a.plt"], "a4.pdf", [b"/MediaBox [0 0 595.276 841.89]"], []),
                (["-Slegal", "-plegal.pdf", "a.plt"], "legal.pdf", [b"/MediaBox [0 0 612 1008]"],
                 []),
                # b.plt's ink is 300 x 300 units (21.26 pt) with 5 mm about it: 49.61 pt
                # square; fitted into 100 mm (283.46 pt) wide.
                (["-M100", "-pbox.pdf", "b.plt"], "box.pdf", [b"/MediaBox [0 0 283.465 283.465]"],
                 []),
                (["-n2:3", "-ppages.pdf", "three.plt"], "pages.pdf", [b"/Count 2"], []),
                (["-pwhite.svg", "b.plt"], "white.svg",
                 [b'<rect x="0" y="0" width="50.613" height="50.613" fill="#fff"/>'], []),
                (["-T", "-pclear.svg", "b.plt"], "clear.svg", [], [b"<rect"]),
                # A quarter turn on an SVG page as on the others: x' = -y, y' = x.
                (["-R90", "-pturn.svg", "b.plt"], "turn.svg",
                 [b'stroke-miterlimit="10" transform="matrix(0 1 -1 0 '], []),
            ]
        for args, output, must, must_not in cases:
            page = run(args, output)
            for text in must:
                if text not in page:
                    failures.append("FAIL: korvid %s: %s lacks %r" % (" ".join(args), output, text))
            for text in must_not:
                if text in page:
                    failures.append("FAIL: korvid %s: %s holds %r" % (" ".join(args), output, text))
            # Ghostscript accepts every PostScript page.
            if output.endswith(".ps") and shutil.which("gs"):
                gs = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                                     os.path.join(work, output)], capture_output=True, timeout=60)
                if gs.returncode != 0:
                    failures.append("FAIL: korvid %s: Ghostscript refuses %s" % (" ".join(args), output))
    finally:
        shutil.rmtree(work)


def make_fixtures(work):
    for name, data in FIXTURES.items():
        path = os.path.join(work, name)
        if data is None:
            os.makedirs(path)
        else:
            with open(path, "wb") as f:
                f.write(data)


def lines_match(expected, actual):
    """Expected lines against actual ones: "..." matches any run of lines,
    a trailing "*" makes a line a prefix."""
    if not expected:
        return not actual
    head, rest = expected[0], expected[1:]
    if head == "...":
        return any(lines_match(rest, actual[i:]) for i in range(len(actual) + 1))
    if not actual:
        return False
    line = actual[0]
    ok = line.startswith(head[:-1]) if head.endswith("*") else line == head
    return ok and lines_match(rest, actual[1:])


def run_row(korvid, row, failures):
    name, args, stdin, status, out, err, present, absent = row
    work = tempfile.mkdtemp(prefix="korvid_cli_")
    try:
        make_fixtures(work)
        stdin_data = b""
        if stdin is not None:
            stdin_data = FIXTURES[stdin]
        proc = subprocess.run([korvid] + args, cwd=work, input=stdin_data,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        problems = []
        if proc.returncode != status:
            problems.append("status %d, not %d" % (proc.returncode, status))
        if isinstance(out, bytes):
            if not proc.stdout.startswith(out):
                problems.append("standard output begins %r, not %r" % (proc.stdout[:16], out))
        elif not lines_match(out, proc.stdout.decode("latin-1").splitlines()):
            problems.append("standard output:\n" + proc.stdout.decode("latin-1"))
        if not lines_match(err, proc.stderr.decode("latin-1").splitlines()):
            problems.append("standard error:\n" + proc.stderr.decode("latin-1"))
        for entry in present:
            file, magic = (entry, b"") if isinstance(entry, str) else entry
            path = os.path.join(work, file)
            if not os.path.isfile(path):
                problems.append("%s was not written" % file)
                continue
            with open(path, "rb") as f:
                if not f.read(len(magic)) == magic:
                    problems.append("%s does not begin with %r" % (file, magic))
        for file in absent:
            if os.path.exists(os.path.join(work, file)):
                problems.append("%s was left behind" % file)
        if problems:
            failures.append("FAIL: %s (korvid %s):\n  %s" % (name, " ".join(args),
                                                          "\n  ".join(problems)))
    finally:
        shutil.rmtree(work)


def pipes_and_copy(korvid, failures, pdf):
    work = tempfile.mkdtemp(prefix="korvid_pipe_")
    try:
        make_fixtures(work)
        # A label behind its own terminator, an 8-bit byte, a second label
        # that holds an ETX and ends at the end of the file.
        plot = b"IN;SP1;DT#;PA100,100;LBHall\xf6 Welt#PA500,500;PD900,900;LBzwei\x03PU;"
        with open(os.path.join(work, "label.plt"), "wb") as f:
            f.write(plot)
        shell = [
            # qpdf needs a file it can seek in, so the pipe ends in one.
            "cat a.plt | '%s' - -p-.pdf 2>/dev/null | cat > piped.pdf && qpdf --check piped.pdf"
            " >/dev/null" % korvid,
            "cat a.plt | '%s' - 2>/dev/null | gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -"
            % korvid,
            "'%s' -hcopy label.plt 2>/dev/null >/dev/null && '%s' -P -pback.ps copy.hgl"
            " 2>/dev/null >/dev/null" % (korvid, korvid),
        ]
        if not pdf:
            shell.pop(0)
        for command in shell:
            proc = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=work,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if proc.returncode != 0 or proc.stdout.strip():
                failures.append("FAIL: %s:\n%s" % (command, proc.stdout.decode("latin-1")))

        def page(name):
            with open(os.path.join(work, name), "rb") as f:
                return [l for l in f.read().split(b"\n") if not l.startswith(b"%%CreationDate")
                        and not l.startswith(b"%%Title")]
        with open(os.path.join(work, "copy.hgl"), "rb") as f:
            copy = f.read()
        for line in (b"LBHall\xf6 Welt#\n", b"LBzwei\x03PU;#\n", b"DT#;\n"):
            if line not in copy:
                failures.append("FAIL: the HP-GL copy lacks %r:\n%r" % (line, copy))
        if page("label.ps") != page("back.ps"):
            failures.append("FAIL: the HP-GL copy of label.plt draws another page")
    finally:
        shutil.rmtree(work)


def big_plot(lines):
    """A plot file of `lines` pen-down moves, its PostScript about 20 bytes
    a move: large enough for the limits below."""
    return ("IN;SP1;PA0,0;" + "".join("PD%d,%d;" % ((i * 7919) % 10000, (i * 104729) % 7000)
                                     for i in range(lines))).encode()


def leftovers(work):
    return [n for n in os.listdir(work) if ".korvid-" in n]


def failures_said(korvid, failures, cairo):
    """Outputs that fail: the reason on standard error, status 1, the earlier
    file of the name intact and no temporary file left."""
    import resource
    import signal
    import time
    work = tempfile.mkdtemp(prefix="korvid_fail_")

    def fail(what, detail):
        failures.append("FAIL: %s:\n  %s" % (what, detail))

    try:
        make_fixtures(work)
        with open(os.path.join(work, "big.plt"), "wb") as f:
            f.write(big_plot(20000))

        def limited():
            # A full disk as CI can make one without mounting: a file size
            # limit of 16 KB, which the first PostScript page already passes.
            resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))

        kinds = [".ps", ".eps", ".hgl"] + ([".pdf", ".png", ".svg"] if cairo else [])
        for ext in kinds:
            name = "o" + ext
            args = ["-hcopy", "-po.ps", "big.plt"] if ext == ".hgl" else ["-p" + name, "big.plt"]
            name = "copy.hgl" if ext == ".hgl" else name
            with open(os.path.join(work, name), "wb") as f:
                f.write(EARLIER)
            proc = subprocess.run([korvid] + args, cwd=work, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, preexec_fn=limited, timeout=120)
            err = proc.stderr.decode("latin-1")
            said = "Ausgabe %s nicht geschrieben: Dateigrenze erreicht (ulimit -f)!" % name
            with open(os.path.join(work, name), "rb") as f:
                kept = f.read() == EARLIER
            if proc.returncode != 1 or said not in err.splitlines() or \
                    ("Geschrieben: " + name) in err or not kept or leftovers(work):
                fail("file size limit, " + " ".join(args),
                     "status %d, earlier file %s, left %s, standard error:\n%s"
                     % (proc.returncode, "kept" if kept else "lost", leftovers(work), err))

        # Several inputs: the one that failed is named, the other is written.
        proc = subprocess.run([korvid, "-poutdir/", "big.plt", "a.plt"], cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              preexec_fn=limited, timeout=120)
        err = proc.stderr.decode("latin-1").splitlines()
        if proc.returncode != 1 or err != [
                "big.plt: Ausgabe outdir/big.ps nicht geschrieben: Dateigrenze erreicht "
                "(ulimit -f)!", "Geschrieben: outdir/a.ps"] or \
                os.path.exists(os.path.join(work, "outdir/big.ps")):
            fail("file size limit with several inputs", "status %d, %s" % (proc.returncode, err))

        # A document into a pipe whose reader has gone.
        proc = subprocess.Popen([korvid, "big.plt", "-p-"], cwd=work, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        proc.stdout.close()
        err = proc.stderr.read().decode("latin-1")
        proc.wait(timeout=120)
        said = "Ausgabe Standardausgabe nicht geschrieben: der Leser hat die Leitung geschlossen!"
        if proc.returncode != 1 or said not in err.splitlines():
            fail("closed pipe", "status %d, standard error:\n%s" % (proc.returncode, err))

        # A console that cannot be written is a failure too.
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([korvid, "a.plt"], cwd=work, stdout=full,
                                  stderr=subprocess.PIPE, timeout=60)
        if proc.returncode != 1 or b"Standardausgabe nicht beschreibbar" not in proc.stderr:
            fail("console on a full device", "status %d, %r" % (proc.returncode, proc.stderr))

        # SIGTERM half-way through a large document: the earlier file of its
        # name stays, and the temporary file goes. The signal is sent once
        # the temporary file holds data; a run that ends before is retried
        # with a larger input.
        if cairo:
            for lines in (200000, 800000, 3200000):
                with open(os.path.join(work, "huge.plt"), "wb") as f:
                    f.write(big_plot(lines))
                with open(os.path.join(work, "huge.pdf"), "wb") as f:
                    f.write(EARLIER)
                proc = subprocess.Popen([korvid, "huge.plt", "-phuge.pdf"], cwd=work,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                sent = False
                while proc.poll() is None:
                    temps = leftovers(work)
                    if temps and os.path.getsize(os.path.join(work, temps[0])) > 0:
                        proc.send_signal(signal.SIGTERM)
                        sent = True
                        break
                    time.sleep(0.01)
                proc.wait(timeout=120)
                if not sent:
                    continue
                with open(os.path.join(work, "huge.pdf"), "rb") as f:
                    kept = f.read() == EARLIER
                if proc.returncode != -signal.SIGTERM or not kept or leftovers(work):
                    fail("SIGTERM during a PDF", "status %d, earlier file %s, left %s"
                         % (proc.returncode, "kept" if kept else "lost", leftovers(work)))
                break
            else:
                fail("SIGTERM during a PDF", "every run ended before its file held data")
    finally:
        shutil.rmtree(work)


def has_cairo(korvid):
    """Whether this korvid writes PDF, SVG and PNG (a build with cairo)."""
    work = tempfile.mkdtemp(prefix="korvid_cli_")
    try:
        make_fixtures(work)
        proc = subprocess.run([korvid, "-pt.pdf", "a.plt"], cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        return b"ohne cairo" not in proc.stdout
    finally:
        shutil.rmtree(work)


def needs_cairo(row):
    kinds = (".pdf", ".svg", ".png")
    return any(a.lower().endswith(kinds) for a in row[1]) and row[3] == 0


def main():
    korvid = os.path.realpath(sys.argv[1])
    failures = []
    cairo = has_cairo(korvid)
    rows = [row for row in ROWS if cairo or not needs_cairo(row)]
    for row in rows:
        run_row(korvid, row, failures)
    pipes_and_copy(korvid, failures, cairo and shutil.which("qpdf") is not None)
    controls_content(korvid, failures, cairo)
    failures_said(korvid, failures, cairo)
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("ok: %d command lines, pipes and the HP-GL copy%s"
          % (len(rows), "" if cairo else " (no PDF, SVG, PNG: built without cairo)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
