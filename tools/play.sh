#!/usr/bin/env bash
# Starts the game: the window when there is a display and the window program was built, else the
# headless driver in this terminal. Both read the tables from data/ and keep the save in the user's
# data folder. A development anvil-server runs on loopback beside the game (with the keys of the build's
# settings, and its database, in the same data folder) and is stopped when the game ends; without it the game plays
# offline, and this script says so.
#
#   tools/play.sh [BUILD_DIR] [GAME OPTIONS...]
#
# GAME OPTIONS go to the game as they stand (`--seed 7 --now 2024-03-01T12:00:00Z`); a `--now` among them
# also starts the server's clock there, since the server refuses a game whose clock is far from its own.
set -euo pipefail
build_dir=${1:-build/release}
[[ $# -gt 0 ]] && shift
game_options=("$@")
root="$(cd "$(dirname "$0")/.." && pwd)"
tables_dir="$root/data"
save_dir="${XDG_DATA_HOME:-$HOME/.local/share}/anvil"
settings_file="$build_dir/anvil-settings.ini"
mkdir -p "$save_dir"

server_clock=()
for ((i = 0; i < ${#game_options[@]}; ++i)); do
  if [[ "${game_options[i]}" == --now && $((i + 1)) -lt ${#game_options[@]} ]]; then
    server_clock=(--now "${game_options[i + 1]}")
  fi
done

offline() {
  echo "$1: playing offline (the game's online buttons answer \"no connection\")."
}

backend=(--backend off)
server_pid=""
if [[ ! -x "$build_dir/server/anvil-server" ]]; then
  offline "anvil-server is not built in $build_dir"
elif [[ ! -f "$settings_file" ]]; then
  offline "the build's settings file $settings_file is missing"
else
  server_out="$save_dir/anvil-server.out"
  : >"$server_out"
  bash "$root/tools/server-settings.sh" "$settings_file" "$save_dir/anvil-server.ini"
  "$build_dir/server/anvil-server" serve --db "$save_dir/anvil-server.db" --settings "$save_dir/anvil-server.ini" \
    --host 127.0.0.1 --port 0 "${server_clock[@]}" >"$server_out" 2>"$save_dir/anvil-server.log" &
  server_pid=$!
  port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$server_out" 2>/dev/null | head -n 1)
    [[ -n "$port" ]] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -n "$port" ]]; then
    backend=(--backend "http://127.0.0.1:$port")
    echo "anvil-server is running on 127.0.0.1:$port (log: $save_dir/anvil-server.log)."
  else
    offline "anvil-server did not start (see $save_dir/anvil-server.log)"
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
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
echo "The save is kept in $save_dir (remove that folder to start over)."

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build_dir/app/anvil" ]]; then
  status=0
  "$build_dir/app/anvil" --tables "$tables_dir" --data "$save_dir" "${backend[@]}" "${game_options[@]}" || status=$?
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
"$build_dir/app/anvil-cli" --tables "$tables_dir" --data "$save_dir" --channel none "${backend[@]}" "${game_options[@]}" \
  || status=$?
exit "$status"
