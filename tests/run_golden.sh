#!/usr/bin/env bash
# Runs one end-to-end case: korvid on the case's input files in a fresh
# directory, then compares console output, exit status and output files with
# the case's expected/ folder, and has Ghostscript accept every PostScript file.
#
# usage: run_golden.sh KORVID CASE_DIR
#
# A case folder holds its input files, an optional `cmd` file with the
# arguments (default: in.hgl) and expected/ with `stdout`, `status`, an
# optional `stderr` (without it standard error must stay empty, but for the
# lines naming the files written) and each
# output file. A line "@@name" in an expected file stands for the lines of
# tests/golden/_common/name. The creation date of PostScript headers is masked.
# An optional `absent` file lists output names that must not exist afterwards.
set -u
korvid=$(realpath "$1")
case_dir=$(realpath "$2")
common="$(dirname "$case_dir")/_common"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v gs >/dev/null 2>&1; then
  echo "!! Ghostscript (gs) is missing: install the ghostscript package; PostScript output cannot be checked" >&2
  exit 1
fi

# Input files: everything but cmd and expected/.
(cd "$case_dir" && find . -mindepth 1 -maxdepth 1 ! -name cmd ! -name expected \
   ! -name absent -exec cp -r {} "$work/" \;)
args=(in.hgl)
if [ -f "$case_dir/cmd" ]; then read -r -a args < "$case_dir/cmd"; fi

(cd "$work" && "$korvid" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr.all" </dev/null)
echo $? > "$work/.status"
# The lines naming each file written are checked by the command-line table
# (tests/run_cli.py); a case compares the rest.
grep -v '^Geschrieben: ' "$work/.stderr.all" > "$work/.stderr" || true

expand() {  # expands @@name lines, recursively
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ "$line" == @@* ]]; then
      expand < "$common/${line#@@}"
    else
      printf '%s\n' "$line"
    fi
  done
}
mask() {  # hides what changes from run to run
  LC_ALL=C sed -e 's/^%%CreationDate: .*/%%CreationDate: <date>/'
}

failed=0
compare() {  # compare EXPECTED ACTUAL
  local exp=$1 act=$2 name=$3
  if [ ! -e "$act" ]; then
    echo "FAIL: $name was not written"; failed=1; return
  fi
  if grep -q '^@@' "$exp"; then expand < "$exp" > "$work/.exp"; else cp "$exp" "$work/.exp"; fi
  mask < "$act" > "$work/.act"
  if ! cmp -s "$work/.exp" "$work/.act"; then
    echo "FAIL: $name differs (expected, actual):"
    diff -a -u "$work/.exp" "$work/.act" | head -60 | cat -A | cut -c1-200
    failed=1
  fi
}

compare "$case_dir/expected/status" "$work/.status" status
compare "$case_dir/expected/stdout" "$work/.stdout" stdout
# Standard error is compared when the case names it, and must be empty
# otherwise.
if [ -f "$case_dir/expected/stderr" ]; then
  compare "$case_dir/expected/stderr" "$work/.stderr" stderr
elif [ -s "$work/.stderr" ]; then
  echo "FAIL: unexpected standard error:"; head -20 "$work/.stderr" | cat -A | cut -c1-200
  failed=1
fi
while IFS= read -r -d '' exp; do
  rel=${exp#"$case_dir/expected/"}
  case "$rel" in stdout|stderr|status) continue ;; esac
  compare "$exp" "$work/$rel" "$rel"
done < <(find "$case_dir/expected" -type f -print0)

# Files named in `absent` must not exist after the run.
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name || [ -n "$name" ]; do
    [ -n "$name" ] || continue
    if [ -e "$work/$name" ]; then echo "FAIL: $name was left behind"; failed=1; fi
  done < "$case_dir/absent"
fi

# Every non-empty PostScript or EPS file must be accepted by Ghostscript.
while IFS= read -r -d '' ps; do
  [ -s "$ps" ] || continue
  if ! out=$(cd "$work" && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$ps" 2>&1) \
     || [ -n "$out" ]; then
    echo "FAIL: Ghostscript rejects ${ps#"$work/"}:"
    echo "$out" | head -20
    failed=1
  fi
done < <(find "$work" -type f \( -name '*.ps' -o -name '*.eps' \) -print0)

[ $failed -eq 0 ] && echo "ok: $(basename "$case_dir")"
exit $failed
