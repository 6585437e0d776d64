#!/usr/bin/env python3
"""Converts every plot file of the corpus with korvid and checks that every
pen-down point is drawn: the points are counted here, by a reading of the
plot file of its own (PD, PA and PR with the pen down, PE's pen-down pairs,
outside polygon mode), and in korvid's PostScript (the lineto and rlineto
lines that pen motion writes, with four decimals). Writes korvid's first
page as PNG beside the producer's rendering for looking at.

  compare_corpus.py KORVID [CORPUS] [OUT]   (defaults /work/corpus, /tmp/corpus-cmp)
"""
import os
import re
import subprocess
import sys

ESC = 27


def pe_pairs(data):
    """Pen-down pairs of one PE text, and the pen state it leaves (None:
    unchanged)."""
    seven, expect, acc, shift, down = False, "x", 0, 0, 0
    up, last = False, None
    for b in data:
        if seven:
            b &= 0x7F
        lo, hi, step = (63, 94, 5) if seven else (63, 126, 6)
        tlo, thi = (95, 126) if seven else (191, 254)
        if lo <= b <= hi or tlo <= b <= thi:
            d = b - (tlo if b >= tlo else lo)
            acc |= d << shift
            shift += step
            if b >= tlo:
                lost = acc >= 1 << 32
                acc, shift = 0, 0
                if expect in ("pen", "frac"):
                    expect = "x"
                elif expect == "x":
                    expect, xlost = "y", lost
                else:
                    if not lost and not xlost:
                        down += 0 if up else 1
                        last = not up
                    expect, up = "x", False
            continue
        f = b & 0x7F
        if f in b":<>=7":
            acc, shift, expect = 0, 0, "x"
            if f == ord(":"):
                expect = "pen"
            elif f == ord(">"):
                expect = "frac"
            elif f == ord("<"):
                up = True
            elif f == ord("7"):
                seven = True
    return down, last


def commands(data):
    """(mnemonic, text) of a plot file, as a plotter reads it."""
    i, n, hpgl, term = 0, len(data), True, 3

    def letter(c):
        return 65 <= c <= 90 or 97 <= c <= 122

    while i < n:
        c = data[i]
        i += 1
        if c == ESC:
            if i < n and data[i] == ord("%"):
                m = re.match(rb"%[+-]?\d*([ABX])", data[i:i + 12])
                if m:
                    hpgl = m.group(1) == b"B"
                    i += m.end()
                continue
            if i < n and data[i] == ord("."):
                m = re.match(rb"\..[\d;,. -]*:?", data[i:i + 64])
                i += m.end() if m else 1
                continue
            m = re.match(rb"[!-/][`-~]?((?:[+-]?\d*(?:\.\d*)?[`-~])*)([+-]?\d*)(?:\.\d*)?([@-^])",
                         data[i:i + 64])
            if m:
                i += m.end()
                if m.group(3) == b"W":
                    i += int(m.group(2) or 0)
            else:
                i += 1
            continue
        if c == ord("@") and data[i:i + 3].upper() == b"PJL":
            j = data.find(b"\n", i)
            line = data[i:j if j >= 0 else n].upper()
            if b"ENTER" in line:
                hpgl = b"HPGL" in line
            i = n if j < 0 else j + 1
            continue
        if not hpgl or not letter(c) or i >= n or not letter(data[i]):
            continue
        m = bytes([c, data[i]]).upper().decode()
        i += 1
        start = i
        if m in ("LB", "BL", "WD", "PE"):
            k = data.find(bytes([term]) if m != "PE" else b";", i)
            end = n if k < 0 else k
            i = end + 1
        elif m == "DT":
            term = 3 if i >= n or data[i] == ord(";") else data[i]
            k = data.find(b";", i)
            end = i = n if k < 0 else k + 1
        elif m == "SM":
            end = i = min(n, i + 1)
        else:
            j = i
            while j < n and data[j] != ord(";") and data[j] != ESC and not (
                    letter(data[j]) and j + 1 < n and letter(data[j + 1])):
                if data[j] == ord('"'):
                    k = data.find(b'"', j + 1)
                    j = n if k < 0 else k
                j += 1
            end = j
            i = j + 1 if j < n and data[j] == ord(";") else j
        yield m, data[start:end]


def pen_down_points(data):
    """Pen-down points drawn outside polygon mode; a circle (CI) counts its
    72 chords, arcs are not counted."""
    down, poly, points = False, False, 0
    for m, text in commands(data):
        if m == "PE":
            n, last = pe_pairs(text)
            if not poly:
                points += n
            if last is not None:
                down = last
            continue
        nums = re.findall(rb"[-+]?(?:\d+\.?\d*|\.\d+)", text)
        if m == "PM":
            poly = not nums or float(nums[0]) == 0 or (poly and float(nums[0]) == 1)
        elif m == "PD":
            down = True
        elif m == "PU":
            down = False
        elif m == "IN":
            down, poly = False, False
        if m == "CI" and nums and not poly:
            points += 72  # a circle of 5-degree chords
        if m in ("PD", "PA", "PR") and down and not poly:
            points += len(nums) // 2
    return points


PS_LINE = re.compile(rb"^-?\d+\.\d{4} -?\d+\.\d{4} r?lineto$", re.M)


def main():
    korvid = os.path.abspath(sys.argv[1])
    corpus = sys.argv[2] if len(sys.argv) > 2 else "/work/corpus"
    out = sys.argv[3] if len(sys.argv) > 3 else "/tmp/corpus-cmp"
    os.makedirs(out, exist_ok=True)
    total_files = total_points = total_drawn = 0
    for producer in sorted(os.listdir(corpus)):
        pdir = os.path.join(corpus, producer)
        if not os.path.isdir(pdir):
            continue
        for name in sorted(os.listdir(pdir)):
            path = os.path.join(pdir, name)
            if not os.path.isfile(path):
                continue
            base = producer + "-" + os.path.splitext(name)[0]
            ps = os.path.join(out, base + ".ps")
            run = subprocess.run([korvid, "-P", "-p" + ps, path], capture_output=True)
            with open(path, "rb") as f:
                expected = pen_down_points(f.read())
            with open(ps, "rb") as f:
                drawn = len(PS_LINE.findall(f.read()))
            subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                            "-r30", "-dLastPage=1", "-sOutputFile=" + os.path.join(out, base + ".png"),
                            ps], capture_output=True)
            total_files += 1
            total_points += expected
            total_drawn += drawn
            flag = "" if drawn == expected else "  <-- differs"
            print("%-40s status %d  points %6d  drawn %6d%s"
                  % (producer + "/" + name, run.returncode, expected, drawn, flag))
    print("%d files, %d pen-down points outside polygons, %d drawn"
          % (total_files, total_points, total_drawn))


if __name__ == "__main__":
    main()
