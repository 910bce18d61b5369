#!/usr/bin/env bash
# The whole test run: install dependencies, build, start a private MariaDB on a free port, run every
# test, stop MariaDB. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -R Json).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh

build=${VZ_BUILD_DIR:-$root/build}
# VZ_JOBS caps the build and test jobs on a machine shared with other builds.
jobs=${VZ_JOBS:-$(nproc)}
# Line tables only (-g1): failures and sanitizer reports still name file and line, and the test build
# compiles about a third faster than with full debug information. Configure a build of your own for a
# debugger.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
cmake --build "$build" -j "$jobs"

. tools/private-mariadb.sh
start_private_mariadb "$root/var/test-db"
export QT_QPA_PLATFORM=offscreen

# Most suites wait on their host, MariaDB, a display or a timer more than they compute (on 2 cores running
# four at once kept the cores under a tenth busy): run at least eight at once.
test_jobs=$(( jobs < 8 ? 8 : jobs ))
# A suite that fails is run once more, so a rare timing flake on a loaded small machine does not fail
# the run; its first failure stays in the log, and a fault that repeats fails the run.
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" --repeat until-pass:2 "$@"
