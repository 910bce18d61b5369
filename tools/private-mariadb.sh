# Sourced by tools/test.sh and tools/screenshots.sh: starts a fresh private MariaDB in DIR on a free
# port, stops it when the calling script exits, and exports the variables that point the programs and
# tests at it.
#
#   . tools/private-mariadb.sh; start_private_mariadb DIR

start_private_mariadb() {
  local dbdir=$1 port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  "$root/tools/mariadb-local.sh" stop --dir "$dbdir" >/dev/null 2>&1 || true
  rm -rf "$dbdir"
  # Set on the caller's EXIT: the server goes with the script, whatever ends it.
  trap "'$root/tools/mariadb-local.sh' stop --dir '$dbdir' >/dev/null 2>&1 || true" EXIT
  "$root/tools/mariadb-local.sh" start --dir "$dbdir" --port "$port"
  eval "$("$root/tools/mariadb-local.sh" env --dir "$dbdir" --port "$port")"
  export VIDAZURO_MYSQL_PORT VIDAZURO_MYSQL_PASSWORD VIDAZURO_MYSQL_FILES
}
