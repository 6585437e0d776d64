#!/usr/bin/env bash
# Renders every example in examples/ to docs/gallery/NAME.png (one picture a
# page: NAME-2.png, ... for further pages) through korvid's EPS output and
# Ghostscript.
#
# usage: bash docs/make_gallery.sh [KORVID]   (default: build/korvid)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
korvid=$(realpath "${1:-$root/build/korvid}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/examples/." "$work/"
mkdir -p "$root/docs/gallery"
for example in "$root"/examples/*.hgl; do
  name=$(basename "$example" .hgl)
  (cd "$work" && "$korvid" "-e$name-page%d.eps" "$name.hgl" >/dev/null </dev/null)
  page=1
  while [ -f "$work/$name-page$page.eps" ]; do
    png=$name.png
    [ $page -gt 1 ] && png=$name-$page.png
    gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r50 \
       -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
       -sOutputFile="$root/docs/gallery/$png" "$work/$name-page$page.eps"
    echo "docs/gallery/$png"
    page=$((page + 1))
  done
done
