#!/usr/bin/env bash
# Converts every command file in examples/ in a scratch copy of the folder
# (data files and include files beside them): each must end with status 0 and
# print nothing but the banner, the count and, when examples/NAME.stdout
# exists, exactly the lines of that file; Ghostscript must accept what it
# wrote. The compressed array file must be what make_relief.sh makes.
#
# usage: run_examples.sh KORVID
set -u
korvid=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/examples/." "$work/"
failed=0
for example in "$root"/examples/*.hgl; do
  name=$(basename "$example" .hgl)
  rm -f "$work/$name.ps"
  if ! out=$(cd "$work" && "$korvid" "$name.hgl" </dev/null); then
    echo "FAIL: $name ended with a non-zero status"; failed=1
  fi
  messages=$(printf '%s\n' "$out" | grep -v -e '^Korvid Vers\.' -e ' commands processed$')
  expected=
  if [ -f "$root/examples/$name.stdout" ]; then expected=$(cat "$root/examples/$name.stdout"); fi
  if [ "$messages" != "$expected" ]; then
    echo "FAIL: $name printed other messages:"; printf '%s\n' "$out"; failed=1
  fi
  if [ ! -s "$work/$name.ps" ]; then
    echo "FAIL: $name wrote no PostScript"; failed=1
  elif ! gs_out=$(cd "$work" && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$name.ps" 2>&1) \
     || [ -n "$gs_out" ]; then
    echo "FAIL: Ghostscript rejects $name.ps:"; echo "$gs_out" | head -10; failed=1
  fi
done

# The committed array file is reproducible from its script.
if command -v compress >/dev/null 2>&1 && command -v perl >/dev/null 2>&1; then
  bash "$root/examples/make_relief.sh" "$work/relief.arr"
  if ! cmp -s "$work/relief.arr" "$root/examples/data/relief.arr"; then
    echo "FAIL: examples/make_relief.sh no longer makes examples/data/relief.arr"; failed=1
  fi
else
  echo "FAIL: compress or perl is missing (Debian: ncompress, perl)"; failed=1
fi
[ $failed -eq 0 ] && echo "ok: examples"
exit $failed
