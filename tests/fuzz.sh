#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60) on seed corpora taken from the test fixtures.
# Any crash, leak, sanitizer report or timeout fails the script; the input
# that caused it is left in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz
CXX=${FUZZ_CXX:-clang++-14} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVID_FUZZ=ON -DKORVID_TESTS=OFF >/dev/null
cmake --build "$build" -j2

seeds() {  # seeds TARGET DIR: fills DIR with the target's seed inputs
  local target=$1 dir=$2
  mkdir -p "$dir"
  case "$target" in
    fuzz_conversion)
      find tests/golden examples -name '*.hgl' -size -64k -exec cp --backup=numbered {} "$dir/" \; ;;
    fuzz_macros)
      printf 'a=1\nabc=2\nf(a,b)=$a-$b\n\0$abcd $f(1,2) $f("x,y",g[1,2])' > "$dir/seed1"
      printf 'x=[$x]\n=5\n#Title = {Run 7} Units = mbar\n\0$x $ $$ $f.title' > "$dir/seed2" ;;
    *)
      for d in tests/fixtures/*/; do find "$d" -type f -size -64k -exec cp --backup=numbered {} "$dir/" \; ; done ;;
  esac
}

status=0
for bin in "$build"/fuzz_*; do
  [ -x "$bin" ] || continue
  target=$(basename "$bin")
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$findings"; mkdir -p "$findings"
  seeds "$target" "$corpus"
  echo "== $target: ${seconds}s"
  if ! (cd "$findings" && "$OLDPWD/$bin" -max_total_time="$seconds" -timeout=10 \
          -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
          "$OLDPWD/$corpus" 2>&1 | tail -n 15); then
    echo "!! $target found a problem; inputs in $findings"
    status=1
  fi
done
exit $status
