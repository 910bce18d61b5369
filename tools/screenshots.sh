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

. tools/private-mariadb.sh
start_private_mariadb "$root/var/screenshots-db"

QT_QPA_PLATFORM=offscreen "$build/apps/screenshots/vidazuro-screenshots" "$dir"
echo "screenshots: written to $dir"
