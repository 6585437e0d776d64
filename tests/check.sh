#!/usr/bin/env bash
# Builds korvid and runs the whole test suite (unit tests and end-to-end
# cases), first in a normal build, then under AddressSanitizer and
# UndefinedBehaviorSanitizer. KORVID_QUICK=1 skips the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

run_suite() {  # run_suite BUILD_DIR CMAKE_ARGS...
  local build=$1
  shift
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$build" -j2
  ctest --test-dir "$build" --output-on-failure -j2
}

run_suite build-check
if [ "${KORVID_QUICK:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DKORVID_SANITIZE=ON
fi
