#!/usr/bin/env python3
"""Writes plot files as printer drivers and instruments write them, each
with a page rule of its own:

  designjet-a4-portrait.plt  a DesignJet driver's job for an A4 portrait
      sheet (as AutoCAD prints through one): PJL says ORIENTATION =
      PORTRAIT, PS gives the sheet landscape (PS11882,8402) and RO90 turns
      the portrait drawing onto it; its title reads left to right along the
      top of the portrait sheet.
  laserjet-a4-frame.pcl      a PCL job for an A4 LaserJet page turned
      landscape, HP-GL/2 in a picture frame of 8 x 5 inches anchored 1 inch
      across and 1 inch down, scaled to the frame by SC.
  logo-ip-p1.plt             an instrument's logo: IP with P1 alone (P2
      moves along) before SC0,9000,0,6363.

  make_jobs.py DIR
"""
import math
import os
import sys

ETX = "\x03"
ESC = "\x1b"


def frame_and_title(w, h, title):
    out = ["SP1;PW0.35;PU0,0;PD%d,0,%d,%d,0,%d,0,0;" % (w, w, h, h)]
    out.append("PU400,%d;PD%d,%d;" % (h - 1400, w - 400, h - 1400))
    out.append("SI0.6,0.9;PU600,%d;LB%s%s" % (h - 1100, title, ETX))
    out.append("SI0.25,0.35;")
    for i in range(12):
        out.append("PU600,%d;LBZeile %d des Blattes%s" % (h - 2200 - i * 600, i + 1, ETX))
    # A curve and a circle in the lower half.
    pts = ["%d,%d" % (1000 + i * (w - 2000) // 60, 2500 + int(1200 * math.sin(i / 6))) for i in range(61)]
    out.append("SP2;PU%s;PD%s;" % (pts[0], ",".join(pts[1:])))
    out.append("SP3;PU%d,%d;CI1500;" % (w // 2, 6000))
    return "".join(out)


def designjet():
    # 297 x 210 mm landscape sheet in plotter units; the drawing is portrait
    # (8402 wide, 11882 high) in the coordinates that RO90 turns.
    body = frame_and_title(8002, 11482, "A4 hoch, aufrecht")
    return (ESC + "%-12345X@PJL JOB NAME=\"A4 hoch\"\r\n"
            "@PJL SET ORIENTATION = PORTRAIT\r\n"
            "@PJL SET PAPER = A4\r\n"
            "@PJL ENTER LANGUAGE = HPGL2\r\n"
            "BP;IN;PS11882,8402;RO90;IP200,200,8202,11682;SC0,8002,0,11482;" + body +
            "PU;SP0;PG;" + ESC + "%-12345X@PJL EOJ\r\n" + ESC + "%-12345X")


def laserjet():
    body = ("IN;SC0,1000,0,625;SP1;PW0.3;PU0,0;PD1000,0,1000,625,0,625,0,0;"
            "PU50,560;SI0.5,0.7;LBRahmen 8 x 5 Zoll" + ETX +
            "PU100,100;PD300,400,500,100,700,400,900,100;PU500,300;CI0;")
    # CI in user units of the SC: a circle of radius 80.
    body = body.replace("CI0;", "CI80;")
    return (ESC + "E" + ESC + "&l26a1O" + ESC + "*c5760x3600Y" + ESC + "*p300x300Y" + ESC +
            "*c0T" + ESC + "%1B" + body + "PU;" + ESC + "%0A" + ESC + "E")


def logo():
    # The logo's box and letters in SC units of 9000 x 6363 over the frame
    # that P2 keeps from P1: the default 9600 x 7200 moved by IP400,4500.
    out = ["IN;IP400,4500;SC0,9000,0,6363;SP1;"]
    out.append("PU0,0;PD9000,0,9000,6363,0,6363,0,0;")
    out.append("PU1500,1200;PD1500,5200,2600,3200,3700,5200,3700,1200;")  # M
    out.append("PU4800,1200;PD4800,5200,6800,5200;PU4800,3200;PD6300,3200;")  # F
    out.append("PU7400,5200;PD8400,5200;PU7900,5200;PD7900,1200;")  # T
    out.append("PU0,-600;SI0.3,0.4;LBMessgeraet" + ETX + "PU;SP0;")
    return "".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    d = sys.argv[1]
    os.makedirs(d, exist_ok=True)
    for name, text in (("designjet-a4-portrait.plt", designjet()),
                       ("laserjet-a4-frame.pcl", laserjet()),
                       ("logo-ip-p1.plt", logo())):
        with open(os.path.join(d, name), "wb") as f:
            f.write(text.encode("latin-1"))


if __name__ == "__main__":
    main()
