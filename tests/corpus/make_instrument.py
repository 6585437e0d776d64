#!/usr/bin/env python3
"""Writes HP-GL/1 plot files the way measuring instruments (oscilloscopes,
spectrum analysers) plot their screens: screen coordinates by SC, a
graticule with tick marks (XT, YT), a trace, markers in symbol mode, labels
at SR sizes and the units the character set lacks (micro, ohm) defined by UC.

  make_instrument.py DIR      writes DIR/scope.plt and DIR/analyser.plt
"""
import math
import os
import sys

ETX = "\x03"


def relative(points):
    """UC items for a polyline of grid points: pen up to the first, pen down
    along the others, each as the step from the one before."""
    out, (x0, y0) = [], (0.0, 0.0)
    for i, (x, y) in enumerate(points):
        if i == 0:
            out.append("-99")
        elif i == 1:
            out.append("99")
        out.append("%g,%g" % (round(x - x0, 3), round(y - y0, 3)))
        x0, y0 = x, y
    return out


# Glyphs on the 4 x 8 grid of the character body.
MICRO = "UC99,0.7,1,-99,0,5,99,0,-5,1,-1,1,0,1,1,-99,0,5,99,0,-6;"
OHM = "UC" + ",".join(relative([
    (0.4, 0), (1.5, 0), (1.5, 1), (0.6, 2.5), (0.5, 4), (1, 5.5), (2, 6),
    (3, 5.5), (3.5, 4), (3.4, 2.5), (2.5, 1), (2.5, 0), (3.6, 0)])) + ";"
DEGREE = "UC" + ",".join(relative([
    (1, 6), (1.5, 6.5), (2, 6.5), (2.5, 6), (2.5, 5.5), (2, 5), (1.5, 5), (1, 5.5), (1, 6)])) + ";"


def graticule(out, x0, y0, w, h, nx, ny):
    out.append("SP1;PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;" % (
        x0, y0, x0 + w, y0, x0 + w, y0 + h, x0, y0 + h, x0, y0))
    out.append("SP3;LT1;")
    for i in range(1, nx):
        x = x0 + w * i // nx
        out.append("PU%d,%d;PD%d,%d;" % (x, y0, x, y0 + h))
    for j in range(1, ny):
        y = y0 + h * j // ny
        out.append("PU%d,%d;PD%d,%d;" % (x0, y, x0 + w, y))
    out.append("LT;SP1;")
    # Ticks along the centre lines: five per division, as on the screen.
    cx, cy = x0 + w // 2, y0 + h // 2
    out.append("TL0.8,0.8;PU%d,%d;" % (x0, cy))
    for i in range(nx * 5 + 1):
        out.append("PA%g,%d;XT;" % (x0 + w * i / (nx * 5), cy))
    out.append("PU%d,%d;" % (cx, y0))
    for j in range(ny * 5 + 1):
        out.append("PA%d,%g;YT;" % (cx, y0 + h * j / (ny * 5)))


def scope():
    out = ["IN;IP0,0,10000,7500;SC0,639,0,479;SR0.84,1.8;"]
    x0, y0, w, h = 70, 60, 500, 400
    graticule(out, x0, y0, w, h, 10, 8)
    # Trace: a damped sine, markers on its peaks.
    out.append("SP2;PU")
    pts = []
    for i in range(251):
        t = i / 250
        y = y0 + h / 2 + h * 0.4 * math.exp(-3 * t) * math.sin(2 * math.pi * 6 * t)
        pts.append("%d,%d" % (x0 + w * t, y))
    out.append(pts[0] + ";PD" + ",".join(pts[1:]) + ";PU;")
    out.append("SP4;SM+;")
    for k in range(6):
        t = (k + 0.25) / 6
        y = y0 + h / 2 + h * 0.4 * math.exp(-3 * t)
        out.append("PA%d,%d;" % (x0 + w * t, y))
    out.append("SM;SP1;")
    # Scale labels; the units the set lacks are UC glyphs.
    out.append("PU70,20;LBCH1 200mV/div  50" + ETX + OHM)
    out.append("PU330,20;LB200" + ETX + MICRO + "LBs/div" + ETX)
    out.append("PU230,468;LBSingle shot  T=25.3" + ETX + DEGREE + "LBC" + ETX)
    # The vertical axis title runs up the left edge.
    out.append("DI0,1;PU40,%d;LO5;LBVolts" % (y0 + h // 2) + ETX + "DI;LO1;")
    out.append("PU;SP0;")
    return "".join(out)


def analyser():
    out = ["IN;IP0,0,10000,7500;SC0,1000,0,750;SI0.19,0.27;"]
    x0, y0, w, h = 100, 80, 800, 600
    graticule(out, x0, y0, w, h, 10, 10)
    out.append("SP2;PU")
    pts = []
    for i in range(401):
        f = i / 400
        level = -80 + 70 * math.exp(-((f - 0.5) / 0.01) ** 2) + 3 * math.sin(37 * f) ** 2
        pts.append("%d,%d" % (x0 + w * f, y0 + h * (level + 100) / 100))
    out.append(pts[0] + ";PD" + ",".join(pts[1:]) + ";PU;SP1;")
    # Header and footer in the plotter's pitch; a label centred below.
    out.append("PU100,705;LBREF -10.0 dBm   ATTEN 10 dB   10 dB/DIV" + ETX)
    out.append("PU100,40;LBCENTER 1.000 000 GHz" + ETX)
    out.append("PU900,40;LO7;LBSPAN 50.00 MHz" + ETX + "LO1;")
    out.append("PU100,15;LBRBW 300 kHz   VBW 1 MHz   SWP 20 ms" + ETX)
    # A marker readout with ES, and a slanted note.
    out.append("SP4;PU500,%d;SMD;PA500,%d;SM;" % (y0 + h * 90 // 100, y0 + h * 90 // 100))
    out.append("PU520,%d;ES0.2;LBMKR 1.000 GHz  -10.2 dBm" % (y0 + h * 90 // 100) + ETX + "ES;")
    out.append("SL0.3;PU600,705;LBCORR'D" + ETX + "SL;PU;SP0;")
    return "".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    d = sys.argv[1]
    os.makedirs(d, exist_ok=True)
    for name, text in (("scope.plt", scope()), ("analyser.plt", analyser())):
        with open(os.path.join(d, name), "w", encoding="latin-1", newline="") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
