#!/usr/bin/env python3
"""Writes a copper-layer plot file the way KiCad's HP-GL plotter writes one:
every round pad a disc in polygon mode (a move to the pad's edge, PM0, a
pen-up move to its centre, CI, PM2, FP, EP), rectangular pads as polygons,
tracks as lines of a wide pen, the board outline in a thin one. Beside it,
an SVG of the same drawing as it is meant (ref/), to put the renderings to.

  make_kicad.py DIR      writes DIR/board-F_Cu.plt and DIR/ref/board-F_Cu.svg
"""
import os
import sys

PU_PER_MM = 40  # plotter units


def mm(v):
    return int(round(v * PU_PER_MM))


class Board:
    def __init__(self):
        self.hpgl = ["IN;VS25;PU;PA;SP1;\n"]
        self.svg = []
        self.width = None

    def pen_width(self, w_mm):
        if w_mm != self.width:
            self.hpgl.append("PW%g;\n" % w_mm)
            self.width = w_mm

    def round_pad(self, x, y, r):
        """A disc of radius r (mm) around (x, y), as KiCad plots a round pad."""
        cx, cy, cr = mm(x), mm(y), mm(r)
        self.hpgl.append("PU;PA%d,%d;PM0;PA%d,%d;CI%d;PM2;FP;EP;\n" % (cx + cr, cy, cx, cy, cr))
        self.svg.append('<circle cx="%d" cy="%d" r="%d"/>' % (cx, cy, cr))

    def rect_pad(self, x, y, w, h):
        """A w x h (mm) rectangle centred on (x, y) as a filled polygon."""
        x0, y0, x1, y1 = mm(x - w / 2), mm(y - h / 2), mm(x + w / 2), mm(y + h / 2)
        self.hpgl.append("PU;PA%d,%d;PM0;PD;PA%d,%d;PA%d,%d;PA%d,%d;PA%d,%d;PM2;FP;EP;\n"
                         % (x0, y0, x1, y0, x1, y1, x0, y1, x0, y0))
        self.svg.append('<rect x="%d" y="%d" width="%d" height="%d"/>' % (x0, y0, x1 - x0, y1 - y0))

    def track(self, points, w):
        """A track of width w (mm) through points (mm), drawn by a wide pen."""
        self.pen_width(w)
        pts = [(mm(x), mm(y)) for x, y in points]
        self.hpgl.append("PU;PA%d,%d;PD;" % pts[0])
        self.hpgl.append("".join("PA%d,%d;" % p for p in pts[1:]) + "PU;\n")
        self.svg.append('<polyline fill="none" stroke="#000" stroke-linecap="round" '
                        'stroke-linejoin="round" stroke-width="%d" points="%s"/>'
                        % (mm(w), " ".join("%d,%d" % p for p in pts)))


def draw(board):
    # Board outline, 80 x 60 mm, from (25, 25) mm.
    board.track([(25, 25), (105, 25), (105, 85), (25, 85), (25, 25)], 0.15)
    # U1: DIP-8, pads 1.6 mm across, 2.54 mm pitch, rows 7.62 mm apart;
    # pin 1 square.
    pins = []
    for i in range(4):
        pins.append((40 + i * 2.54, 50))
        pins.append((40 + i * 2.54, 57.62))
    for n, (x, y) in enumerate(pins):
        if n == 0:
            board.rect_pad(x, y, 1.6, 1.6)
        else:
            board.round_pad(x, y, 0.8)
    # J1: a 2-pin connector with large pads.
    board.round_pad(95, 40, 1.2)
    board.round_pad(95, 45.08, 1.2)
    # R1, R2: SMD pads 1.0 x 1.3 mm, 1.9 mm apart.
    for (x, y) in [(70, 35), (70, 70)]:
        board.rect_pad(x - 0.95, y, 1.0, 1.3)
        board.rect_pad(x + 0.95, y, 1.0, 1.3)
    # Vias, 0.8 mm across.
    vias = [(60, 45), (80, 62), (55, 75)]
    for (x, y) in vias:
        board.round_pad(x, y, 0.4)
    # Tracks: signal 0.25 mm, power 0.6 mm, ending on pad centres.
    board.track([(40, 50), (40, 45), (60, 45)], 0.25)
    board.track([(60, 45), (68.05, 37), (68.05, 35)], 0.25)
    board.track([(71.95, 35), (90, 35), (95, 40)], 0.6)
    board.track([(47.62, 57.62), (47.62, 62), (80, 62)], 0.25)
    board.track([(80, 62), (80, 70), (71.95, 70)], 0.25)
    board.track([(68.05, 70), (55, 75)], 0.25)
    board.track([(95, 45.08), (95, 80), (30, 80), (30, 57.62), (40, 57.62)], 0.6)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "ref"), exist_ok=True)
    board = Board()
    draw(board)
    with open(os.path.join(out, "board-F_Cu.plt"), "w") as f:
        f.write("".join(board.hpgl) + "PU;PA;SP0;PG;\n")
    # The SVG in plotter units, y up as on the plotter; A4 landscape sheet
    # as korvid's default plot area (9600 x 7200 units).
    with open(os.path.join(out, "ref", "board-F_Cu.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="240mm" height="180mm" '
                'viewBox="0 0 9600 7200">\n<rect width="9600" height="7200" fill="#fff"/>\n'
                '<g transform="translate(0 7200) scale(1 -1)">\n')
        f.write("\n".join(board.svg) + "\n</g>\n</svg>\n")


if __name__ == "__main__":
    main()
