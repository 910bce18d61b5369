#!/usr/bin/env bash
# Builds the suites that run on a real X server (the x11 test programs: Xvfb, clicks and keys through
# XTEST) with AddressSanitizer in build-asan/, starts a private MariaDB and runs them. A window used
# after it was freed (a handler still running in a destroyed window) fails here even where the plain
# build happens to survive it.
#   tools/asan-display.sh [ctest arguments, e.g. -R DateKeys]
# VZ_ASAN_BUILD_DIR names another build folder, VZ_JOBS the build's parallel jobs (default 2).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VZ_ASAN_BUILD_DIR:-$root/build-asan}
jobs=${VZ_JOBS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DVZ_SANITIZE=address >/dev/null

# Every test program of an x11 folder, and the host the suites log in to.
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(vz_[A-Za-z0-9_]*_x11_test\): .*/\1/p' |
  sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no x11 test programs found" >&2
  exit 1
fi
cmake --build "$build" -j "$jobs" --target vidazuro-host "${targets[@]}"

. tools/private-mariadb.sh
start_private_mariadb "$root/var/test-db-asan"

# Qt and the X libraries keep allocations until exit: leaks are not what this run looks for. A report
# ends the test program at once, so the suite fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:halt_on_error=1}
# Only the x11 programs are built here: the other programs' entries stand as "..._NOT_BUILT".
ctest --test-dir "$build" --output-on-failure -j 2 -E '_NOT_BUILT$' "$@"
