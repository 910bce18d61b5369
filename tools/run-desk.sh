#!/usr/bin/env bash
# Builds vidazuro-desk (into build-run/, beside the host that ./run.sh builds) and starts it with its
# program folder ($VIDAZURO_DESK_HOME, default var/desk). A fresh folder gets a sys_gsgl.ini that names
# the host of this machine: 127.0.0.1, port 19735, the host that ./run.sh starts. Needs a display.
#
#   tools/run-desk.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-desk: no display (DISPLAY and WAYLAND_DISPLAY are not set); the desk shows windows and needs one" >&2
  exit 1
fi

bash tools/install-deps.sh

build="$root/build-run"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vidazuro-desk

home=${VIDAZURO_DESK_HOME:-$root/var/desk}
mkdir -p "$home"
# The settings file may come to hold a database password: only its owner may read it.
if [ ! -f "$home/sys_gsgl.ini" ]; then
  (umask 077 && printf '[odbc]\nserver=127.0.0.1\nport=19735\n' > "$home/sys_gsgl.ini")
fi

echo "run-desk: starting vidazuro-desk with the program folder $home"
VIDAZURO_HOME="$home" exec "$build/apps/desk/vidazuro-desk" "$@"
