#!/usr/bin/env bash
# From a fresh checkout to a running vidazuro-host in one command: installs the Debian packages,
# builds the host (RelWithDebInfo, into build-run/) and starts it with its program folder
# ($VIDAZURO_HOME, default var/host). On a fresh machine (no MariaDB answers on the port, and the
# settings file that run.sh writes says install_mysql=真) the host installs its own MariaDB server
# below that folder (port 3306, or the key `mysql_port` of section `host` of sys_gsgl.ini) with the
# company database "wx", and serves on port 19735. With a display it shows its console window;
# without one it runs headless. Ctrl+C (or SIGTERM) stops the host and the MariaDB server it started.
#
#   ./run.sh [--record-output] [--port N]
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

bash tools/install-deps.sh

build="$root/build-run"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vidazuro-host

home=${VIDAZURO_HOME:-$root/var/host}
mkdir -p "$home"
# An installation ships its settings file; a fresh folder gets one that leaves every key at its
# default. It will hold the MariaDB password, so only its owner may read it.
if [ ! -f "$home/sys_gsgl.ini" ]; then
  (umask 077 && printf '[odbc]\nserver=127.0.0.1\ndatabase=wx\n[host]\ninstall_mysql=真\n' > "$home/sys_gsgl.ini")
fi

echo "run: starting vidazuro-host with the program folder $home"
exec "$build/apps/host/vidazuro-host" --home "$home" "$@"
