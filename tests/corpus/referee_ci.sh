#!/usr/bin/env bash
# CI's referee stage: a report, never a gate. Installs the light producers
# (hp2xx, GNU plotutils, gnuplot without X) when it runs as root, makes the
# corpus from what is installed (pstoedit, Inkscape and the like are left
# out when missing), and prints korvid's ink beside hp2xx's file by file,
# within about five minutes. Its status is always 0.
#
#   tests/corpus/referee_ci.sh [KORVID]      (default build-check/korvid)
set -u
cd "$(dirname "$0")/../.."
KORVID=${1:-build-check/korvid}
echo "== referee: korvid's drawings beside hp2xx's (a report, not a gate)"
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hp2xx plotutils gnuplot-nox >/dev/null 2>&1 ||
    echo "referee: the producers could not be installed; the corpus holds what is here"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
timeout 90 bash tests/corpus/make_corpus.sh "$dir/corpus" >/dev/null 2>&1 ||
  echo "referee: the corpus was not made whole"
timeout 240 python3 tests/corpus/referee.py "$KORVID" "$dir/corpus" --seconds=200 ||
  echo "referee: ended early"
exit 0
