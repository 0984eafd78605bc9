#!/usr/bin/env bash
# Starts the game: the window when there is a display and the window program was built, else the
# headless driver in this terminal. Both read the tables from data/ and keep the save in the user's
# data folder. A development anvil-server runs on loopback beside the game (with the build's settings and
# its database in the same folder) and is stopped when the game ends; without it the game plays offline.
set -euo pipefail
build_dir=${1:-build/release}
root="$(cd "$(dirname "$0")/.." && pwd)"
tables_dir="$root/data"
save_dir="${XDG_DATA_HOME:-$HOME/.local/share}/anvil"
settings_file="$root/build/anvil-settings.ini"
mkdir -p "$save_dir"

backend=(--backend off)
server_pid=""
if [[ -x "$build_dir/server/anvil-server" && -f "$settings_file" ]]; then
  server_out="$save_dir/anvil-server.out"
  "$build_dir/server/anvil-server" serve --db "$save_dir/anvil-server.db" --settings "$settings_file" \
    --host 127.0.0.1 --port 0 >"$server_out" 2>"$save_dir/anvil-server.log" &
  server_pid=$!
  port=""
  for _ in $(seq 1 50); do
    port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$server_out" 2>/dev/null | head -n 1)
    [[ -n "$port" ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -n "$port" ]]; then
    backend=(--backend "http://127.0.0.1:$port")
    echo "anvil-server is running on 127.0.0.1:$port (log: $save_dir/anvil-server.log)."
  else
    echo "anvil-server did not start (see $save_dir/anvil-server.log): playing offline."
    kill "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
fi
stop_server() {
  if [[ -n "$server_pid" ]]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build_dir/app/anvil" ]]; then
  status=0
  "$build_dir/app/anvil" --tables "$tables_dir" --data "$save_dir" "${backend[@]}" || status=$?
  # Status 1 is a window that could not open (or a game that could not start): say so and go on headless.
  if [[ $status -ne 1 ]]; then
    exit "$status"
  fi
  echo "The window could not open: starting anvil-cli in this terminal (one command per line; try 'state', 'help' or 'quit')."
elif [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting anvil-cli in this terminal (one command per line; try 'state', 'help' or 'quit')."
else
  echo "The window program is not built: starting anvil-cli in this terminal (one command per line; try 'state', 'help' or 'quit')."
fi
status=0
"$build_dir/app/anvil-cli" --tables "$tables_dir" --data "$save_dir" --channel none "${backend[@]}" || status=$?
exit "$status"
