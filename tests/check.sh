#!/usr/bin/env bash
# Builds korvid and runs the whole test suite (unit tests and end-to-end
# cases), first in a normal build, then under AddressSanitizer and
# UndefinedBehaviorSanitizer. KORVID_QUICK=1 skips the sanitizer build.
#
# On a fresh Debian machine the tools the suite needs may be missing. Run as
# root, the script installs them with apt-get; otherwise it names them in one
# line and stops. A machine that has everything never calls apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the build and the tests need.
KORVID_PACKAGES="g++ cmake make libgtest-dev ghostscript ncompress groff-base python3 time hershey-fonts-data python3-ezdxf"
# Packages of the cairo PDF/SVG/PNG backend; harmless while it is unused.
KORVID_CAIRO_PACKAGES="libcairo2-dev libdeflate-dev pkg-config fonts-urw-base35 qpdf librsvg2-bin"

missing_packages() {  # prints the packages of "$@" that are not installed
  local pkg tool
  for pkg in "$@"; do
    # The command a package provides is the cheapest test; dpkg answers for
    # packages without one (headers, fonts).
    case $pkg in
      g++) tool=g++ ;;
      cmake) tool=cmake ;;
      make) tool=make ;;
      ghostscript) tool=gs ;;
      ncompress) tool=compress ;;
      groff-base) tool=groff ;;
      pkg-config) tool=pkg-config ;;
      qpdf) tool=qpdf ;;
      librsvg2-bin) tool=rsvg-convert ;;
      *) tool= ;;
    esac
    if [ -n "$tool" ] && command -v "$tool" >/dev/null 2>&1; then continue; fi
    if dpkg -s "$pkg" >/dev/null 2>&1; then continue; fi
    printf '%s ' "$pkg"
  done
}

# .ci/run installs the same list before it calls this script.
if [ "${1:-}" = --packages ]; then
  echo $KORVID_PACKAGES $KORVID_CAIRO_PACKAGES
  exit 0
fi

missing=$(missing_packages $KORVID_PACKAGES $KORVID_CAIRO_PACKAGES)
missing=${missing% }
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "== installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086  # one word per package
    if ! apt-get update -qq || ! apt-get install -y -qq $missing >/dev/null; then
      echo "!! apt-get could not install: $missing" >&2
      exit 1
    fi
  else
    echo "!! missing packages: $missing (install them as root: apt-get install -y $missing)" >&2
    exit 1
  fi
fi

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
