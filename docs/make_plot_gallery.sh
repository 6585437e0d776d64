#!/usr/bin/env bash
# Renders the README's gallery of plot files that other programs wrote:
# the corpus of tests/corpus/make_corpus.sh (made afresh in a temporary
# folder unless one is named), each file drawn by korvid as a PNG page into
# docs/gallery/plot-NAME.png.
#
# usage: bash docs/make_plot_gallery.sh [KORVID [CORPUS_DIR]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
korvid=$(realpath "${1:-$root/build/korvid}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=${2:-}
if [ -z "$corpus" ]; then
  corpus=$work/corpus
  bash "$root/tests/corpus/make_corpus.sh" "$corpus" 2>/dev/null
fi
mkdir -p "$root/docs/gallery"
# name, file in the corpus, resolution (the pictures about 600 pixels wide)
while read -r name file dpi; do
  if [ ! -f "$corpus/$file" ]; then
    echo "make_plot_gallery: $file not in the corpus, left out" >&2
    continue
  fi
  "$korvid" -q "-r$dpi" "-p$root/docs/gallery/plot-$name.png" "$corpus/$file" </dev/null
  echo "docs/gallery/plot-$name.png"
done <<'LIST'
gnuplot gnuplot/plot1-hpgl.hpgl 60
gnuplot-color gnuplot/plot2-pcl5color.pcl 60
kicad kicad/board-F_Cu.plt 150
scope instrument/scope.plt 70
cad-a0 pe/cad-a0.plt 17
lorenz plotutils/lorenz-v2.hpgl 60
LIST
