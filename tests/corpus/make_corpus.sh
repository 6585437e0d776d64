#!/bin/bash
# Regenerates a corpus of plot files written by other programs on this
# machine, with each producer's own rendering of the same drawing beside it
# where the producer can make one.
#
#   tests/corpus/make_corpus.sh [DIR]      (default /work/corpus)
#
# Layout: DIR/<producer>/<name>.<ext> is a plot file; DIR/<producer>/ref/
# holds the producer's PostScript or PNG of the same drawing (same base name).
# Producers that are not installed are left out with a note on stderr.
set -u
OUT=${1:-/work/corpus}
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$OUT"
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

have() { command -v "$1" >/dev/null 2>&1 || { echo "make_corpus: $1 not installed, left out" >&2; return 1; }; }

# --- Shared drawings -----------------------------------------------------
# Data for graph: a sine, a damped cosine and a noisy line of 600 points.
awk 'BEGIN{for(i=0;i<600;i++){x=i/60; print x, sin(x)}}' > "$WORK/sine.dat"
awk 'BEGIN{for(i=0;i<600;i++){x=i/40; print x, exp(-x/5)*cos(3*x)}}' > "$WORK/damped.dat"
awk 'BEGIN{srand(7); for(i=0;i<200;i++){print i, i/10+rand()}}' > "$WORK/noisy.dat"

cat > "$WORK/plot1.gp" <<'GP'
set title "Temperatur über Zeit"
set xlabel "Zeit / s"
set ylabel "Grad"
set key top left
set grid
plot [0:10] sin(x) title "sin(x)", cos(x)*exp(-x/4) title "gedämpft" with linespoints, x/10 with boxes
GP
cat > "$WORK/plot2.gp" <<'GP'
set title "Zwei Zeilen\nim Titel"
set samples 600
set style fill solid 0.5
set label 1 "Fläche" at 1,0.5
plot [-3:3] exp(-x*x) with filledcurves y1=0 title "Gauß", \
     [-3:3] 0.5*exp(-x*x/4) with lines lw 3 title "breit"
GP
cat > "$WORK/plot3.gp" <<'GP'
set isosamples 30
set hidden3d
set title "Fläche 3D"
splot [-2:2][-2:2] x*exp(-x*x-y*y)
GP

# --- gnuplot: hpgl and pcl5 terminals -----------------------------------
if have gnuplot; then
  d="$OUT/gnuplot"; mkdir -p "$d/ref"
  for p in plot1 plot2 plot3; do
    gnuplot -e "set terminal hpgl; set output '$d/$p-hpgl.hpgl'" "$WORK/$p.gp" 2>/dev/null
    gnuplot -e "set terminal pcl5; set output '$d/$p-pcl5.pcl'" "$WORK/$p.gp" 2>/dev/null
    gnuplot -e "set terminal pcl5 color; set output '$d/$p-pcl5color.pcl'" "$WORK/$p.gp" 2>/dev/null
    gnuplot -e "set terminal postscript landscape color; set output '$d/ref/$p.ps'" "$WORK/$p.gp" 2>/dev/null
    gnuplot -e "set terminal pngcairo size 1000,750; set output '$d/ref/$p.png'" "$WORK/$p.gp" 2>/dev/null
  done
fi

# --- plotutils: graph, plot, pic2plot -----------------------------------
if have graph; then
  d="$OUT/plotutils"; mkdir -p "$d/ref"
  graph_args=(-X "Zeit" -Y "Wert" -L "Sinus und Kosinus" "$WORK/sine.dat" -m 2 "$WORK/damped.dat")
  graph_args2=(-S 3 -m 0 -L "Punkte" "$WORK/noisy.dat")
  for v in 1 1.5 2; do
    HPGL_VERSION=$v graph -T hpgl "${graph_args[@]}" > "$d/graph-v$v.hpgl"
    HPGL_VERSION=$v graph -T hpgl "${graph_args2[@]}" > "$d/graph-sym-v$v.hpgl"
  done
  graph -T pcl "${graph_args[@]}" > "$d/graph.pcl"
  graph -T pcl "${graph_args2[@]}" > "$d/graph-sym.pcl"
  graph -T ps "${graph_args[@]}" > "$d/ref/graph.ps"
  graph -T png "${graph_args[@]}" > "$d/ref/graph.png"
  graph -T ps "${graph_args2[@]}" > "$d/ref/graph-sym.ps"
  # plot: a GNU metafile made by graph, converted again.
  graph -T meta "${graph_args[@]}" > "$WORK/graph.meta"
  for v in 1 2; do HPGL_VERSION=$v plot -T hpgl "$WORK/graph.meta" > "$d/plot-v$v.hpgl"; done
  plot -T pcl "$WORK/graph.meta" > "$d/plot.pcl"
  plot -T ps "$WORK/graph.meta" > "$d/ref/plot.ps"
  if have ode && [ -f /usr/share/doc/plotutils/ode/lorenz.ode ]; then
    ode < /usr/share/doc/plotutils/ode/lorenz.ode 2>/dev/null | head -20000 > "$WORK/lorenz.dat"
    if [ -s "$WORK/lorenz.dat" ]; then
      awk '{print $1, $2}' "$WORK/lorenz.dat" > "$WORK/lorenz2.dat"
      HPGL_VERSION=2 graph -T hpgl -C "$WORK/lorenz2.dat" > "$d/lorenz-v2.hpgl"
      graph -T ps -C "$WORK/lorenz2.dat" > "$d/ref/lorenz-v2.ps"
    fi
  fi
fi
if have pic2plot; then
  d="$OUT/plotutils"; mkdir -p "$d/ref"
  cat > "$WORK/boxes.pic" <<'PIC'
.PS
box "Eingabe"; arrow; circle "Prozess" rad 0.4; arrow; ellipse "Ausgabe"
move down 1 from 1st box.s
line right 1 then up 0.5 then right 1
spline right 1 then down 0.5 then right 1 ->
arc cw rad 0.5
box dashed wid 1.2 "gestrichelt"
.PE
PIC
  for v in 1 1.5 2; do HPGL_VERSION=$v pic2plot -T hpgl "$WORK/boxes.pic" > "$d/pic2plot-v$v.hpgl"; done
  pic2plot -T pcl "$WORK/boxes.pic" > "$d/pic2plot.pcl"
  pic2plot -T ps "$WORK/boxes.pic" > "$d/ref/pic2plot.ps"
  if [ -f /usr/share/groff/1.22.4/pic/chem.pic ]; then :; fi
fi

# --- pstoedit: PostScript to HP-GL ---------------------------------------
if have pstoedit && have gs; then
  d="$OUT/pstoedit"; mkdir -p "$d/ref"
  srcs=()
  if [ -f "$OUT/gnuplot/ref/plot1.ps" ]; then cp "$OUT/gnuplot/ref/plot1.ps" "$WORK/gp1.ps"; srcs+=(gp1); fi
  if [ -f "$OUT/plotutils/ref/pic2plot.ps" ]; then cp "$OUT/plotutils/ref/pic2plot.ps" "$WORK/pic.ps"; srcs+=(pic); fi
  cat > "$WORK/shapes.ps" <<'PS'
%!PS
/Helvetica findfont 24 scalefont setfont
72 700 moveto (Formen und Text) show
0 0 1 setrgbcolor 4 setlinewidth
100 400 moveto 0 1 360 { dup cos 80 mul 200 add exch sin 80 mul 400 add lineto } for closepath stroke
1 0 0 setrgbcolor 300 300 moveto 450 300 lineto 450 450 lineto closepath fill
0 setgray 1 setlinewidth [6 3] 0 setdash 72 200 moveto 540 250 lineto stroke
showpage
PS
  srcs+=(shapes)
  for s in "${srcs[@]}"; do
    pstoedit -f hpgl "$WORK/$s.ps" "$d/$s-hpgl.hpgl" </dev/null >/dev/null 2>&1
    pstoedit -f hpgl:-hpgl2 "$WORK/$s.ps" "$d/$s-hpgl2.hpgl" </dev/null >/dev/null 2>&1
    pstoedit -f plot-hpgl "$WORK/$s.ps" "$d/$s-plothpgl.hpgl" </dev/null >/dev/null 2>&1
    pstoedit -f plot-pcl "$WORK/$s.ps" "$d/$s-plotpcl.pcl" </dev/null >/dev/null 2>&1
    cp "$WORK/$s.ps" "$d/ref/$s.ps"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile="$d/ref/$s.png" "$WORK/$s.ps" </dev/null >/dev/null 2>&1
  done
fi

# A portrait A4 page whose title and frame lie above three quarters of
# libplot's PS length, and a man page of four pages, through libplot's
# HP-GL and PCL drivers of pstoedit.
if have pstoedit && have gs; then
  d="$OUT/pstoedit"; mkdir -p "$d/ref"
  cat > "$WORK/portrait.ps" <<'PS'
%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica-Bold findfont 28 scalefont setfont
60 780 moveto (Hochformat A4) show
2 setlinewidth 40 40 515 762 rectstroke
/Helvetica findfont 14 scalefont setfont
0 1 20 { dup 30 mul 100 add 60 exch moveto (Zeile ) show 2 string cvs show } for
0.8 0 0 setrgbcolor 300 300 120 0 360 arc fill
showpage
PS
  pstoedit -f plot-hpgl "$WORK/portrait.ps" "$d/portrait-plothpgl.hpgl" </dev/null >/dev/null 2>&1
  pstoedit -f plot-pcl "$WORK/portrait.ps" "$d/portrait-plotpcl.pcl" </dev/null >/dev/null 2>&1
  cp "$WORK/portrait.ps" "$d/ref/portrait.ps"
  if groff -man -Tps "$HERE/../../korvid.1" > "$WORK/man.ps" 2>/dev/null && [ -s "$WORK/man.ps" ]; then
    pstoedit -f plot-hpgl "$WORK/man.ps" "$d/man-plothpgl.hpgl" </dev/null >/dev/null 2>&1
    cp "$WORK/man.ps" "$d/ref/man.ps"
  fi
fi

# --- Printer jobs: a DesignJet driver's PJL job, an instrument's IP ------
if command -v python3 >/dev/null 2>&1; then
  d="$OUT/jobs"; mkdir -p "$d"
  python3 "$HERE/make_jobs.py" "$d"
fi

# --- Inkscape: its HP-GL output -----------------------------------------
# Once as the command line writes it (a cutting plotter's settings: knife
# offset, overcut, precut, the drawing moved to the origin), once as a pen
# plotter wants it (no knife corrections, pen 2, turned by 90 degrees), by
# the same output extension run directly with Inkscape's own Python.
if have inkscape; then
  d="$OUT/inkscape"; mkdir -p "$d/ref"
  cat > "$WORK/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="150mm" viewBox="0 0 200 150">
  <rect x="10" y="10" width="80" height="50" fill="none" stroke="#000" stroke-width="0.5"/>
  <circle cx="140" cy="40" r="30" fill="none" stroke="#c00" stroke-width="0.5"/>
  <ellipse cx="150" cy="110" rx="35" ry="15" fill="#fc0" stroke="#000" stroke-width="0.5"/>
  <path d="M 10 120 C 40 70, 80 140, 110 100 S 170 80, 190 130" fill="none" stroke="#00c" stroke-width="0.5"/>
  <polyline points="10,140 30,130 50,140 70,130 90,140" fill="none" stroke="#0a0" stroke-width="0.5"/>
  <path d="M 100 20 l 10 20 l -20 0 z m 0 5 l 5 10 l -10 0 z" fill="#888" fill-rule="evenodd"/>
</svg>
SVG
  inkscape "$WORK/shapes.svg" --export-type=hpgl --export-filename="$d/shapes-cli.hpgl" >/dev/null 2>&1
  ext=/usr/share/inkscape/extensions
  if [ -f "$ext/hpgl_output.py" ] && [ -x /usr/bin/python3 ]; then
    PYTHONPATH=$ext /usr/bin/python3 "$ext/hpgl_output.py" --toolOffset=0 --overcut=0 \
      --precut=false --autoAlign=false --pen=2 --orientation=90 "$WORK/shapes.svg" \
      > "$d/shapes-pen.hpgl" 2>/dev/null || rm -f "$d/shapes-pen.hpgl"
  fi
  inkscape "$WORK/shapes.svg" --export-type=png --export-dpi=72 \
    --export-filename="$d/ref/shapes.png" >/dev/null 2>&1
fi

# --- hp2xx: its plotter test plots, and its own EPS of each -------------
if have hp2xx; then
  d="$OUT/hp2xx"; mkdir -p "$d/ref"
  src=/usr/share/doc/hp2xx/hp-tests
  for f in "$src"/*; do
    b=$(basename "$f")
    case "$b" in *.eps|*.eps.gz|readme|README) continue ;; esac
    if [[ $b == *.gz ]]; then b=${b%.gz}; zcat "$f" > "$d/$b"; else cp "$f" "$d/$b"; fi
    (cd "$d/ref" && hp2xx -q -m eps -f "${b%.*}.eps" "../$b" >/dev/null 2>&1)
  done
fi

# --- PE-encoded polylines, written the way CAD programs write them ------
if command -v python3 >/dev/null 2>&1; then
  d="$OUT/pe"; mkdir -p "$d"
  python3 "$HERE/make_pe.py" --corpus "$d"
fi

# --- A KiCad-like copper plot: round pads as CI in polygon mode ----------
# (make_kicad.py writes its own SVG of the drawing as it is meant into ref/.)
if command -v python3 >/dev/null 2>&1; then
  d="$OUT/kicad"; mkdir -p "$d"
  python3 "$HERE/make_kicad.py" "$d"
  if have hp2xx; then
    (cd "$d/ref" && hp2xx -q -m eps -f board-F_Cu.eps ../board-F_Cu.plt >/dev/null 2>&1)
  fi
fi

# --- Instruments' screen plots: UC glyphs, ticks, symbols, SR lettering ----
if command -v python3 >/dev/null 2>&1; then
  d="$OUT/instrument"; mkdir -p "$d"
  python3 "$HERE/make_instrument.py" "$d"
fi

echo "corpus in $OUT:"
for p in "$OUT"/*/; do
  n=$(find "$p" -maxdepth 1 -type f | wc -l)
  echo "  $(basename "$p"): $n plot files"
done
