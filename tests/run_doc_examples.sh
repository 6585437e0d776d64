#!/usr/bin/env bash
# Runs every example of the command reference: each fenced block marked
# ```hgl in docs/commands.md is converted as a command file of its own, in a
# scratch folder holding docs/examples-data/ and examples/data/ (as data/).
# The block must end with status 0, or with the status N that its fence
# names as ```hgl exit=N; it may print error messages only when its fence
# says `errors`; a block that uses a label-mode command (LB, GA, GI, $$) must
# set its terminator with DT, since the default one cannot be typed; and
# Ghostscript must accept the PostScript it wrote.
#
# usage: run_doc_examples.sh KORVID
set -u
korvid=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
doc=$root/docs/commands.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Splits the blocks into work/blocks/NNN.hgl with NNN.status and NNN.line.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
  /^```hgl/ {
    n++; name = sprintf("%s/%03d", dir, n); inside = 1
    status = 0
    if (match($0, /exit=[0-9]+/)) status = substr($0, RSTART + 5, RLENGTH - 5)
    print status > (name ".status"); close(name ".status")
    print ($0 ~ /errors/ ? 1 : 0) > (name ".errors"); close(name ".errors")
    print NR > (name ".line"); close(name ".line")
    printf "" > (name ".hgl")
    next
  }
  inside && /^```/ { inside = 0; close(name ".hgl"); next }
  inside { print >> (name ".hgl") }
' "$doc"

count=$(find "$work/blocks" -name '*.hgl' | wc -l)
if [ "$count" -lt 1 ]; then echo "FAIL: no hgl examples in $doc"; exit 1; fi

failed=0
for block in "$work"/blocks/*.hgl; do
  id=$(basename "$block" .hgl)
  line=$(cat "$work/blocks/$id.line")
  want=$(cat "$work/blocks/$id.status")
  errors_ok=$(cat "$work/blocks/$id.errors")
  if grep -qE 'LB|GA|GI|[$][$]' "$block" && ! grep -q 'DT' "$block"; then
    echo "FAIL: example at docs/commands.md:$line uses a label-mode command without DT"
    failed=1
  fi
  run=$work/run-$id
  mkdir -p "$run/data"
  cp -r "$root/docs/examples-data/." "$run/"
  cp -r "$root/examples/data/." "$run/data/"
  cp "$block" "$run/ex.hgl"
  out=$(cd "$run" && "$korvid" ex.hgl </dev/null 2>&1)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: example at docs/commands.md:$line ended with status $got, not $want:"
    printf '%s\n' "$out" | head -20; failed=1
  fi
  if [ "$errors_ok" = 0 ] && printf '%s\n' "$out" | grep -qE \
       '^(ERROR|GR:|GV:|GL:|GP:|GD:|GF:|IF:|File |HP-File|GetHp|CrtField|Keine|Nicht|########|invalid|can.t|EOF|input )'; then
    echo "FAIL: example at docs/commands.md:$line printed an error (mark its fence with errors if it shows one):"
    printf '%s\n' "$out" | head -20; failed=1
  fi
  for ps in "$run"/*.ps "$run"/*.eps; do
    [ -s "$ps" ] || continue
    if ! gs_out=$(cd "$run" && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$(basename "$ps")" 2>&1) \
       || [ -n "$gs_out" ]; then
      echo "FAIL: Ghostscript rejects $(basename "$ps") of the example at docs/commands.md:$line:"
      echo "$gs_out" | head -10; failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "ok: $count examples of docs/commands.md"
exit $failed
