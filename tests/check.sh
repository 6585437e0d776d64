#!/usr/bin/env bash
# Builds korvid and runs the whole test suite (unit tests and end-to-end cases).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVID_BUILD_DIR:-build-check}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
