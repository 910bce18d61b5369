#!/usr/bin/env bash
# The screenshot tour: builds the host and the tour program, starts a private MariaDB on a free port,
# lets the tour make a fresh company database and start a host on it, and writes one PNG per desk
# window into DIR (default var/screenshots). The windows run on Qt's offscreen platform.
#
#   tools/screenshots.sh [DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dir=${1:-$root/var/screenshots}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

bash tools/install-deps.sh

build=${VZ_BUILD_DIR:-$root/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j3 --target vidazuro-host vidazuro-screenshots

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
dbdir="$root/var/screenshots-db"
tools/mariadb-local.sh stop --dir "$dbdir" >/dev/null 2>&1 || true
rm -rf "$dbdir"
trap 'tools/mariadb-local.sh stop --dir "$dbdir" >/dev/null 2>&1 || true' EXIT
tools/mariadb-local.sh start --dir "$dbdir" --port "$port"
eval "$(tools/mariadb-local.sh env --dir "$dbdir" --port "$port")"
export VIDAZURO_MYSQL_PORT VIDAZURO_MYSQL_PASSWORD VIDAZURO_MYSQL_FILES

QT_QPA_PLATFORM=offscreen "$build/apps/screenshots/vidazuro-screenshots" "$dir"
echo "screenshots: written to $dir"
