#!/usr/bin/env bash
# Converts every command file in examples/ in a scratch folder: each must end
# with status 0 and no message but the banner and the count, and Ghostscript
# must accept what it wrote.
#
# usage: run_examples.sh KORVID
set -u
korvid=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for example in "$root"/examples/*.hgl; do
  name=$(basename "$example" .hgl)
  cp "$example" "$work/"
  if ! out=$(cd "$work" && "$korvid" "$name.hgl" </dev/null); then
    echo "FAIL: $name ended with a non-zero status"; failed=1
  fi
  if [ "$(printf '%s\n' "$out" | grep -vc -e '^Korvid Vers\.' -e ' commands processed$')" != 0 ]; then
    echo "FAIL: $name printed messages:"; printf '%s\n' "$out"; failed=1
  fi
  if ! gs_out=$(cd "$work" && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$name.ps" 2>&1) \
     || [ -n "$gs_out" ]; then
    echo "FAIL: Ghostscript rejects $name.ps:"; echo "$gs_out" | head -10; failed=1
  fi
done
[ $failed -eq 0 ] && echo "ok: examples"
exit $failed
