#!/usr/bin/env bash
# A private MariaDB instance for the tests and the local run: its own data folder, loopback only.
#
#   tools/mariadb-local.sh start|stop|status|env [--dir DIR] [--port PORT] [--option NAME[=VALUE]]...
#
# DIR defaults to var/mariadb in the project, PORT to $VIDAZURO_MYSQL_PORT or 3306. Each --option is one
# more line of the server's section (a primary's log-bin and server-id, a cluster node's wsrep settings);
# it is written into the configuration at start and given to no other command.
# The root password is $VIDAZURO_MYSQL_PASSWORD or the settings default.
# `env` prints the variables that point the programs and tests at this instance.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-}
shift || true
dir="$root_dir/var/mariadb"
port=${VIDAZURO_MYSQL_PORT:-3306}
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --option) options+=("$2"); shift 2 ;;
    *) echo "mariadb-local: unknown option $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
password=${VIDAZURO_MYSQL_PASSWORD:-907125kpQM}
data="$dir/data"
files="$dir/files"        # the only folder the server may export into or load from
run="$dir/run"
cnf="$dir/my.cnf"
sock="$run/mysqld.sock"
pidfile="$run/mysqld.pid"
user_opt=()
[ "$(id -u)" -eq 0 ] && user_opt=(--user=root)

write_config() {
  # An instance started earlier keeps the port it was created with unless --port is given again.
  cat > "$cnf" <<CNF
[client-server]
port=$port
socket=$sock

[mariadbd]
datadir=$data
pid-file=$pidfile
log-error=$dir/mariadbd.err
# A folder of its own: a server starting up deletes every "#sql" file of its temporary folder, so
# one shared with another server (a second checkout's tests) would destroy that server's tables.
tmpdir=$dir/tmp
bind-address=127.0.0.1
skip-name-resolve
lower_case_table_names=1
character-set-server=gbk
collation-server=gbk_chinese_ci
max_allowed_packet=64M
secure_file_priv=$files
local_infile=0
innodb_buffer_pool_size=128M
innodb_flush_log_at_trx_commit=2
max_connections=2000
CNF
  local option
  for option in "${options[@]}"; do echo "$option" >> "$cnf"; done
}

client() { mariadb --defaults-file="$cnf" --protocol=socket -uroot "$@"; }

running() {
  [ -S "$sock" ] && mariadb-admin --defaults-file="$cnf" --protocol=socket -uroot -p"$password" \
    --connect-timeout=2 ping >/dev/null 2>&1
}

case "$cmd" in
  start)
    if running; then echo "mariadb-local: already running on port $(grep '^port=' "$cnf" | head -1 | cut -d= -f2)"; exit 0; fi
    mkdir -p "$files" "$run" "$dir/tmp"
    write_config
    fresh=0
    if [ ! -d "$data/mysql" ]; then
      fresh=1
      mariadb-install-db --defaults-file="$cnf" "${user_opt[@]}" --auth-root-authentication-method=normal \
        --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
    fi
    nohup mariadbd --defaults-file="$cnf" "${user_opt[@]}" >/dev/null 2>&1 &
    for _ in $(seq 1 600); do
      if [ $fresh -eq 1 ] && client --connect-timeout=1 -e 'select 1' >/dev/null 2>&1; then
        # On a loaded machine the first statements can fail although the server answered;
        # keep trying until the accounts are really set, or the server is left without a password.
        if client <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
        then
          # Accounts bound to a host name are of no use with skip-name-resolve.
          client -p"$password" -N -e "select concat('drop user \\'',user,'\\'@\\'',host,'\\';') from mysql.user
            where host not in ('localhost','127.0.0.1')" | client -p"$password"
          fresh=0
        fi
      fi
      # A ping answers as soon as the server listens, even when the password is refused: a fresh
      # server counts as started only once its accounts are set.
      if [ $fresh -eq 0 ] && running; then echo "mariadb-local: running on 127.0.0.1:$port (data $data)"; exit 0; fi
      sleep 0.2
    done
    echo "mariadb-local: the server did not start; see $dir/mariadbd.err" >&2
    tail -20 "$dir/mariadbd.err" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      pid=$(cat "$pidfile")
      mariadb-admin --defaults-file="$cnf" --protocol=socket -uroot -p"$password" shutdown >/dev/null 2>&1 \
        || kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      kill -0 "$pid" 2>/dev/null && { echo "mariadb-local: server $pid did not stop" >&2; exit 1; }
    fi
    echo "mariadb-local: stopped"
    ;;
  status)
    if [ -f "$cnf" ] && running; then echo "mariadb-local: running"; exit 0; fi
    echo "mariadb-local: not running"; exit 3
    ;;
  env)
    echo "export VIDAZURO_MYSQL_PORT=$port"
    echo "export VIDAZURO_MYSQL_PASSWORD='$password'"
    echo "export VIDAZURO_MYSQL_FILES='$files'"
    ;;
  *)
    echo "usage: $0 start|stop|status|env [--dir DIR] [--port PORT]" >&2; exit 2 ;;
esac
