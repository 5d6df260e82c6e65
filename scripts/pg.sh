#!/usr/bin/env bash
# A throw-away PostgreSQL server for tests and benchmarks: its own data folder and port, password
# authentication (scram), stopped by "pg.sh stop DIR". As root the server runs as user postgres.
#   pg.sh start DIR   -> prints export lines for T4RX_PG_HOST/PORT/USER/PASSWORD
#   pg.sh stop DIR
#   pg.sh halt DIR MODE   -> stops the server (pg_ctl -m MODE: fast, immediate) and keeps its data
#   pg.sh resume DIR      -> starts a halted server again on its port
set -euo pipefail
cmd=$1; dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
as_owner() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  # A port below the range the kernel gives outgoing connections, so that none of those can take
  # it while the server is halted; another server may have drawn it, then the next is tried.
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  pick() { if [ "$low" -gt 21000 ]; then echo $(( 20000 + RANDOM % (low - 20000) )); else echo $(( 40000 + RANDOM % 20000 )); fi; }
  port=${T4RX_PG_PORT:-$(pick)}
  password=${T4RX_PG_PASSWORD:-t4rx-$RANDOM$RANDOM}
  printf '%s\n' "$password" > "$dir.pw"; chmod 644 "$dir.pw"
  as_owner "$bindir/initdb" -D "$dir/data" -U t4rx --pwfile="$dir.pw" -A scram-sha-256 -E UTF8 >/dev/null
  rm -f "$dir.pw"
  for attempt in 1 2 3 4 5; do
    printf '%s\n' "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" > "$dir/options"
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" start >/dev/null; then
      break
    fi
    [ -n "${T4RX_PG_PORT:-}" ] || [ "$attempt" -eq 5 ] && { cat "$dir/server.log" >&2; exit 1; }
    port=$(pick)
  done
  echo "export T4RX_PG_HOST=127.0.0.1 T4RX_PG_PORT=$port T4RX_PG_USER=t4rx T4RX_PG_PASSWORD=$password"
  ;;
halt)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m "$3" -w stop >/dev/null
  ;;
resume)
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o "$(cat "$dir/options")" start >/dev/null
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  rm -rf "$dir"
  ;;
esac
