#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 150) on seed corpora taken from the test fixtures and
# from tests/fuzz-regressions/<target>/. Any crash, leak, sanitizer report,
# timeout or out-of-memory fails the script; the input that caused it is
# left in build-fuzz/findings/<target>/.
#
# After the conversion target, a sample of its corpus (FUZZ_GS_SAMPLE inputs,
# default 50) is converted again by an ordinary build with the target's
# settings, and every PostScript or EPS file produced must be accepted by
# Ghostscript.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-150}
sample=${FUZZ_GS_SAMPLE:-50}
cxx=${FUZZ_CXX:-clang++-14}
build=build-fuzz

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "!! $cxx not found: the fuzz targets need clang 14 with libFuzzer" >&2
  echo "!! (apt-get install clang-14 libclang-rt-14-dev); NO FUZZING WAS DONE" >&2
  exit 1
fi
if ! command -v gs >/dev/null 2>&1 || ! command -v compress >/dev/null 2>&1; then
  echo "!! gs or compress missing (apt-get install ghostscript ncompress); NO FUZZING WAS DONE" >&2
  exit 1
fi

CXX=$cxx cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVID_FUZZ=ON -DKORVID_TESTS=OFF >/dev/null
cmake --build "$build" -j2
# The Ghostscript replay converts with an ordinary build, kept to plain file
# names in its folder as the fuzz target is (tests/check.sh builds it).
cmake -S . -B build-check -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-check -j2 --target korvid_fuzz_replay
replay=$root/build-check/korvid_fuzz_replay

# The targets work in private directories under TMPDIR; all go at the end.
# It lies in memory where /dev/shm has 2 GB free: the conversion and
# compress targets write files for every input, and on a disk those writes
# cost them much of their time.
tmp_base=$root/$build
shm_free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }') || shm_free=0
if [ -w /dev/shm ] && [ "${shm_free:-0}" -ge $((2 * 1024 * 1024)) ]; then
  tmp_base=/dev/shm
fi
TMPDIR=$(mktemp -d "$tmp_base/korvid-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
echo "== working files in $TMPDIR"

seeds() {  # seeds TARGET DIR: fills DIR with the target's seed inputs
  local target=$1 dir=$2 f
  mkdir -p "$dir"
  case "$target" in
    fuzz_conversion)
      find tests/golden examples -name '*.hgl' -size -64k -exec cp --backup=numbered {} "$dir/" \; ;;
    fuzz_macros)
      # A line "!" closes the command-line section.
      printf 'a=1\n!\nabc=2\nf(a,b)=$a-$b\n\0$abcd $f(1,2) $f("x,y",g[1,2])' > "$dir/seed1"
      printf 'x=[$x]\n!\n=5\n#Title = {Run 7} Units = mbar\n\0$x $ $$ $f.title' > "$dir/seed2"
      printf 'm1=$m12\nm12=<$m2>\n!\nm1=file\nm2(a)=[$a]\nm12\n\0$m1 $m12 $m2(1)$m2x' > "$dir/seed3" ;;
    fuzz_plotfile)
      # The command files are HP-GL too; read as plot files, their own
      # language is text that must run nothing. Only files of the checkout
      # seed it, so that every run starts alike.
      find tests/golden examples \( -name '*.plt' -o -name '*.prn' -o -name '*.hgl' \) \
        -size -64k -exec cp --backup=numbered {} "$dir/" \;
      # Lettering: UC glyphs, symbols, turned, slanted and centred labels.
      printf 'IN;SP1;SC0,639,0,479;SR0.84,1.8;PU100,100;UC99,0.7,1,-99,0,5,99,0,-5,1,-1,1,0,1,1;LBs\003DI0,1;SL0.3;SMA;PU200,200;PD300,300;SM;LO15;ES0.5;CP2,1;CS14;LB\344\016B\017\r\nC\010D\003SD2,1;LBp\003' > "$dir/lettering.plt"
      # FUZZ_PLOT_SEEDS: a folder of further plot files (tests/corpus makes one).
      if [ -n "${FUZZ_PLOT_SEEDS:-}" ]; then
        find "$FUZZ_PLOT_SEEDS" -type f -size -64k -exec cp --backup=numbered {} "$dir/" \;
      fi ;;
    fuzz_arrfile)
      # The first byte chooses the record selector and the way of reading.
      while IFS= read -r -d '' f; do
        { printf '\000'; cat "$f"; } > "$dir/r1-$(basename "$f")"
        { printf '\012'; cat "$f"; } > "$dir/r2seq-$(basename "$f")"
      done < <(find tests/fixtures -type f -size -64k -print0) ;;
    *)
      find tests/fixtures -type f -size -64k -exec cp --backup=numbered {} "$dir/" \; ;;
  esac
  if [ -d "tests/fuzz-regressions/$target" ]; then
    find "tests/fuzz-regressions/$target" -type f -exec cp --backup=numbered {} "$dir/" \;
  fi
}

# Converts a sample of the conversion corpus in a folder set up like the fuzz
# target's, and has Ghostscript read every PostScript file.
gs_replay() {  # gs_replay CORPUS FINDINGS
  local corpus=$1 findings=$2 input work ps out count=0 files=0 bad=0
  while IFS= read -r input; do
    [ "$count" -lt "$sample" ] || break
    count=$((count + 1))
    work=$(mktemp -d)
    cp "$input" "$work/in.hgl"
    cp tests/fixtures/arr/*.arr "$work/"
    printf 'PU1,1;PD2,2;$$k=3\003' > "$work/inc.hgl"
    printf '+1\nkey\n1 2 3\n4 5 6\n7 8 9\n' > "$work/data.txt"
    (cd "$work" && timeout 60 "$replay" >/dev/null 2>&1 </dev/null) || true
    while IFS= read -r -d '' ps; do
      [ -s "$ps" ] || continue
      # OF may have chosen any bytes for the name; Ghostscript gets a plain one.
      cp "$ps" "$work/gs-check.input"
      files=$((files + 1))
      if ! out=$(cd "$work" && timeout 120 gs -q -dSAFER -dBATCH -dNOPAUSE \
                   -sDEVICE=nullpage gs-check.input 2>&1 </dev/null) || [ -n "$out" ]; then
        echo "!! Ghostscript rejects $(basename "$ps" | cat -v) made from $input:"
        echo "$out" | head -10
        mkdir -p "$findings"
        cp "$input" "$findings/gs-$(basename "$input")"
        bad=1
      fi
    done < <(find "$work" -type f \( -name '*.ps' -o -name '*.eps' \) -print0)
    rm -rf "$work"
  done < <(find "$corpus" -type f | LC_ALL=C sort)
  echo "== Ghostscript read $files PostScript files made from $count corpus inputs"
  return $bad
}

status=0
for bin in "$build"/fuzz_*; do
  [ -x "$bin" ] || continue
  target=$(basename "$bin")
  corpus="$root/$build/corpus/$target"
  findings="$root/$build/findings/$target"
  rm -rf "$findings"; mkdir -p "$findings"
  seeds "$target" "$corpus"
  extra=()
  if [ "$target" = fuzz_conversion ]; then
    # The mnemonics and words of the language take the fuzzer past the reader.
    # A file that includes itself runs its commands 200 levels deep, hundreds
    # of times as long as once, for code a single level reaches as well;
    # slow inputs get mutated less often (in 240 s runs: 900 to 1,000
    # inputs a second instead of 170 to 270, and 3,140 to 3,220 edges
    # instead of 2,900 to 3,110).
    extra=(-dict="$root/fuzz/conversion.dict" -entropic_scale_per_exec_time=1)
  elif [ "$target" = fuzz_plotfile ]; then
    extra=(-dict="$root/fuzz/plotfile.dict")
  fi
  echo "== $target: ${seconds}s"
  # -reload=0: no other process adds to the corpus, so it is never read again.
  if ! "$root/$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
         -max_len=65536 -reload=0 -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" \
         "$corpus" > "$findings/log" 2>&1; then
    tail -n 60 "$findings/log"
    echo "!! $target found a problem; inputs in $findings"
    status=1
  else
    grep '^stat::' "$findings/log" | head -3
  fi
  if [ "$target" = fuzz_conversion ] && ! gs_replay "$corpus" "$findings"; then
    echo "!! Ghostscript rejected output of $target; inputs in $findings"
    status=1
  fi
done
exit $status
