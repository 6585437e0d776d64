#!/usr/bin/env bash
# Writes examples/data/relief.arr: one array record of 40 x 30 32-bit floats
# (a made-up valley), its data compressed with the real `compress`.
# Needs perl and compress (Debian: ncompress).
#
# usage: make_relief.sh [OUTPUT]
set -euo pipefail
out=${1:-"$(dirname "$0")/data/relief.arr"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The values, row by row (first index slowest), little-endian.
perl -e '
  for my $i (1..40) { for my $j (1..30) {
    my ($x, $y) = (($i - 0.5) * 0.5, ($j - 0.5) * 0.5);
    my $h = 400 + 30 * $x + 250 * exp(-(($x - 6) ** 2 + ($y - 10) ** 2) / 8)
          - 180 * exp(-(($y - 7 - 0.3 * $x) ** 2) / 3);
    print pack("f<", $h);
  } }' > "$tmp/values"
compress -c -b 16 < "$tmp/values" > "$tmp/values.Z"

header='Title = {Tal der Korvid} Delta = 0.5 Xmin = 0 Ymin = 0 Units = m'
zlen=$(stat -c %s "$tmp/values.Z")
HEADER=$header ZLEN=$zlen perl -e '
  my $h = $ENV{HEADER};
  $h .= " " if length($h) % 2;                 # header padded to even length
  print pack("V", length($h)), $h;
  print pack("l<", -$ENV{ZLEN});                # compressed: minus stored length
  print pack("l<", (4 << 16) | 2);              # 4-byte elements, 2 dimensions
  print pack("l<4", 1, 40, 1, 30);              # bounds 1..40 and 1..30
' > "$out"
cat "$tmp/values.Z" >> "$out"
