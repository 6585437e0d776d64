#!/usr/bin/env bash
# Draws one end-to-end case (or every example) as PostScript, PDF, SVG and
# PNG, and compares each page with the PostScript page as Ghostscript
# renders it: qpdf must accept the PDF, every kind must have as many pages,
# and korvid_pagecmp must pass each page (PDF through Ghostscript, SVG
# through rsvg-convert, PNG as written), all at 150 dpi, or at DPI with
# korvid's PNG pages drawn at -rDPI.
#
# usage: run_formats.sh KORVID PAGECMP CASE_DIR|--example=NAME|--self-check [DPI]
#
# --self-check shows that the comparison can fail: pages of other drawings,
# a page moved by a few pixels and an empty page against a drawn one must
# not pass, while a page passes against itself.
#
# PAGECMP is "none" in a build without cairo. Exits 77 (skipped) when korvid
# has no cairo or a render tool is missing. With KORVID_FORMATS_KEEP=DIR the
# renderings are kept in DIR for a look.
set -u
skip=77
korvid=$(realpath "$1")
pagecmp=$2
target=$3
dpi=${4:-150}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "$pagecmp" = none ] || [ ! -x "$pagecmp" ]; then
  echo "SKIP: korvid was built without cairo"; exit $skip
fi
for tool in gs qpdf rsvg-convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (packages ghostscript, qpdf, librsvg2-bin)"; exit $skip
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
report=""

# run_one NAME SRC_DIR ARGS...: SRC_DIR's files are the inputs.
run_one() {
  local name=$1 src=$2
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir/in" "$dir/out"
  (cd "$src" && find . -mindepth 1 -maxdepth 1 ! -name cmd ! -name expected \
     -exec cp -r {} "$dir/in/" \;)
  # The last -p wins: the same run, written as each kind.
  local kind out
  for kind in ps pdf svg png; do
    case $kind in
      ps|pdf) out="$dir/out/page.$kind" ;;
      *) out="$dir/out/page-%d.$kind" ;;
    esac
    # A fresh copy of the inputs for every run: a case may write beside them.
    rm -rf "$dir/run" && cp -r "$dir/in" "$dir/run"
    (cd "$dir/run" && "$korvid" "$@" "-r$dpi" "-p$out" >/dev/null 2>&1 </dev/null)
  done
  local pages
  pages=$(grep -ac '^%%Page: ' "$dir/out/page.ps" 2>/dev/null)
  if [ -z "$pages" ] || [ "$pages" = 0 ]; then
    echo "-- $name: draws nothing"; return
  fi
  if ! qpdf --check "$dir/out/page.pdf" >"$dir/qpdf.txt" 2>&1; then
    echo "FAIL: $name: qpdf rejects the PDF:"; head -5 "$dir/qpdf.txt"; failed=1
  fi
  # Pages of their own size set it themselves; every other page is A4.
  local media=(-dFIXEDMEDIA)
  if grep -aq 'setpagedevice$' "$dir/out/page.ps"; then media=(); fi
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m "-r$dpi" -sPAPERSIZE=a4 "${media[@]}" \
     -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
     -sOutputFile="$dir/ref-%d.png" "$dir/out/page.ps" >/dev/null 2>&1
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m "-r$dpi" \
     -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
     -sOutputFile="$dir/pdf-%d.png" "$dir/out/page.pdf" >/dev/null 2>&1
  local n pdfpages
  pdfpages=$(find "$dir" -maxdepth 1 -name 'pdf-*.png' | wc -l)
  if [ "$pdfpages" != "$pages" ]; then
    echo "FAIL: $name: $pages PostScript pages, $pdfpages PDF pages"; failed=1
  fi
  for ((n = 1; n <= pages; n++)); do
    if [ -f "$dir/out/page-$n.svg" ]; then
      rsvg-convert --dpi-x "$dpi" --dpi-y "$dpi" -b white -o "$dir/svg-$n.png" \
        "$dir/out/page-$n.svg" 2>"$dir/rsvg.txt" || { echo "FAIL: $name: rsvg-convert rejects page $n:"; head -3 "$dir/rsvg.txt"; failed=1; }
    fi
    cp "$dir/out/page-$n.png" "$dir/png-$n.png" 2>/dev/null
    local k line
    for k in pdf svg png; do
      if [ ! -f "$dir/$k-$n.png" ]; then
        echo "FAIL: $name: page $n has no $k"; failed=1; continue
      fi
      if line=$("$pagecmp" "$dir/ref-$n.png" "$dir/$k-$n.png" 2>&1); then
        report+="$name page $n $k: $line"$'\n'
      else
        echo "FAIL: $name page $n $k: $line"; failed=1
      fi
    done
  done
  if [ -f "$dir/out/page-$((pages + 1)).png" ] || [ -f "$dir/out/page-$((pages + 1)).svg" ]; then
    echo "FAIL: $name: more page files than PostScript pages"; failed=1
  fi
  if [ -n "${KORVID_FORMATS_KEEP:-}" ]; then
    mkdir -p "$KORVID_FORMATS_KEEP/$name" && cp "$dir"/*.png "$dir"/out/* "$KORVID_FORMATS_KEEP/$name/"
  fi
}

if [ "$target" = --self-check ]; then
  cp "$root/examples/demo.hgl" "$root/examples/contours.hgl" "$work/"
  printf 'IN;SP1;PA 100,100;LB a few letters\003;\n' > "$work/label.hgl"
  printf 'IN;PG;\n' > "$work/empty.hgl"
  printf 'IN;SP1;PA 1000,1000;RR 3000,3000;\n' > "$work/square.hgl"
  printf 'IN;SP1;PA 2000,1000;RR 3000,3000;\n' > "$work/moved.hgl"
  for name in demo contours label empty square moved; do
    (cd "$work" && "$korvid" "-p$work/$name-%d.png" "$name.hgl" >/dev/null 2>&1 </dev/null)
  done
  expect() {  # expect pass|fail A B
    local got=pass
    "$pagecmp" "$work/$2-1.png" "$work/$3-1.png" >/dev/null || got=fail
    if [ "$got" != "$1" ]; then echo "FAIL: $2 against $3 should $1"; failed=1; fi
  }
  expect pass demo demo
  expect fail demo contours
  expect fail label empty
  expect fail empty label
  expect fail square moved
  [ $failed -eq 0 ] && echo "ok: the comparison tells pages apart"
  exit $failed
elif [[ "$target" == --example=* ]]; then
  # An example with its data and include folders beside it.
  name=${target#--example=}
  run_one "$name" "$root/examples" "$name.hgl"
else
  case_dir=$(realpath "$target")
  args=(in.hgl)
  if [ -f "$case_dir/cmd" ]; then read -r -a args < "$case_dir/cmd"; fi
  run_one "$(basename "$case_dir")" "$case_dir" "${args[@]}"
fi

printf '%s' "$report"
[ $failed -eq 0 ] && echo "ok: $target"
exit $failed
