#!/usr/bin/env bash
# Starts or stops the PostgreSQL server the tests use: Debian's postgresql binaries on a scratch data
# folder and a free loopback port, run as the postgres user when the tests run as root. `start STATE_DIR`
# writes STATE_DIR/connection (a connection string of a superuser "anvil" with trust on loopback) or, when
# no server can be started, STATE_DIR/unavailable with the reason; it never fails, so the tests that need
# the server skip instead. `stop STATE_DIR` stops it and removes the data folder.
set -uo pipefail
action=${1:-}
state=${2:-}
[[ -n "$action" && -n "$state" ]] || { echo "usage: pg-test-server.sh start|stop|pause|resume STATE_DIR" >&2; exit 2; }

unavailable() {
  mkdir -p "$state"
  rm -f "$state/connection"
  echo "$1" >"$state/unavailable"
  echo "PostgreSQL tests will be skipped: $1"
  exit 0
}

as_server_user() {
  if [[ "$(id -u)" -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# A running server of a state folder can be stopped for a while and started again on the same data.
if [[ "$action" == "pause" || "$action" == "resume" ]]; then
  data=$(cat "$state/datadir")
  bin=$(cat "$state/bindir")
  if [[ "$action" == "pause" ]]; then
    as_server_user "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1
  else
    as_server_user "$bin/pg_ctl" -D "$data" -o "$(cat "$state/options")" -l "$data/server.log" -w -t 30 start >/dev/null 2>&1
  fi
  exit $?
fi

if [[ "$action" == "stop" ]]; then
  if [[ -f "$state/datadir" ]]; then
    data=$(cat "$state/datadir")
    bin=$(cat "$state/bindir")
    as_server_user "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$data"
  fi
  rm -rf "$state"
  exit 0
fi
[[ "$action" == "start" ]] || { echo "usage: pg-test-server.sh start|stop STATE_DIR" >&2; exit 2; }

rm -rf "$state"
mkdir -p "$state"
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -n "$bin" && -x "$bin/initdb" && -x "$bin/pg_ctl" ]] || unavailable "no PostgreSQL server binaries under /usr/lib/postgresql"
if [[ "$(id -u)" -eq 0 ]] && ! id postgres >/dev/null 2>&1; then unavailable "running as root without a postgres user"; fi
data=$(mktemp -d /tmp/anvil-pg-XXXXXX)
chmod 700 "$data"
[[ "$(id -u)" -eq 0 ]] && chown postgres "$data"
echo "$data" >"$state/datadir"
echo "$bin" >"$state/bindir"
# A free loopback port below the ephemeral range (32768 and up on Linux), so that no client connection of a
# test, made or dropped in numbers during an outage, can take the server's port: one that nothing answers on.
port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 12000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[[ -n "$port" ]] || unavailable "no free loopback port found"
if ! as_server_user "$bin/initdb" -D "$data" -U anvil --auth=trust -E UTF8 --no-sync >"$state/initdb.log" 2>&1; then
  unavailable "initdb failed (see $state/initdb.log)"
fi
options="-c listen_addresses=127.0.0.1 -p $port -k $data -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200"
echo "$options" >"$state/options"
if ! as_server_user "$bin/pg_ctl" -D "$data" -o "$options" -l "$data/server.log" -w -t 30 start >"$state/start.log" 2>&1; then
  unavailable "the server did not start (see $data/server.log)"
fi
echo "postgresql://anvil@127.0.0.1:$port/postgres" >"$state/connection"
echo "PostgreSQL for the tests on 127.0.0.1:$port"
