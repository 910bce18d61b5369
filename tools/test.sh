#!/usr/bin/env bash
# The whole test run: install dependencies, build, start a private MariaDB on a free port, run every
# test, stop MariaDB. Exits non-zero on any failure. Extra arguments go to ctest (e.g. -R Json).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh

build=${VZ_BUILD_DIR:-$root/build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
dbdir="$root/var/test-db"
tools/mariadb-local.sh stop --dir "$dbdir" >/dev/null 2>&1 || true
rm -rf "$dbdir"
trap 'tools/mariadb-local.sh stop --dir "$dbdir" >/dev/null 2>&1 || true' EXIT
tools/mariadb-local.sh start --dir "$dbdir" --port "$port"
eval "$(tools/mariadb-local.sh env --dir "$dbdir" --port "$port")"
export VIDAZURO_MYSQL_PORT VIDAZURO_MYSQL_PASSWORD VIDAZURO_MYSQL_FILES
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
