#!/usr/bin/env bash
# Starts the game: the window when there is a display and the window program was built, else the
# headless driver in this terminal. Both read the tables from data/ and keep the save in the user's
# data folder. Two anvil-server processes run on loopback beside the game and are stopped when it ends: the
# identity provider, which signs the game in (its signing key and accounts in the same data folder, the key
# made there at the first start), and the game server, which trusts that provider's public key and takes the
# other keys from the build's settings (its database in the same data folder too). Without them the game
# plays offline, and this script says so.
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
identity=()
server_pid=""
identity_pid=""
stop_servers() {
  for pid in $server_pid $identity_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_servers EXIT
# start_role NAME OUT_FILE ARGS...: starts anvil-server in the background, its pid in started_pid, and waits
# for its start line in OUT_FILE; false when it did not start.
start_role() {
  local name=$1 out=$2
  shift 2
  : >"$out"
  "$build_dir/server/anvil-server" "$@" >"$out" 2>"$save_dir/$name.log" &
  started_pid=$!
  for _ in $(seq 1 100); do
    grep -q '"port":' "$out" 2>/dev/null && return 0
    kill -0 "$started_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$started_pid" 2>/dev/null || true
  wait "$started_pid" 2>/dev/null || true
  return 1
}
start_line_value() { sed -n "s/.*\"$1\":\"\{0,1\}\([0-9a-f]*\).*/\1/p" "$2" | head -n 1; }

if [[ ! -x "$build_dir/server/anvil-server" ]]; then
  offline "anvil-server is not built in $build_dir"
elif [[ ! -f "$settings_file" ]]; then
  offline "the build's settings file $settings_file is missing"
else
  key_file="$save_dir/anvil-identity.key"
  if [[ ! -s "$key_file" ]]; then
    (umask 077 && openssl rand -hex 32 >"$key_file")
  fi
  channel=$(sed -n 's/^CHANNEL_ID=//p' "$settings_file")
  if start_role anvil-identity "$save_dir/anvil-identity.out" identity --db "$save_dir/anvil-identity.db" \
    --signing-key "$key_file" --audience "$channel" --host 127.0.0.1 --port 0 "${server_clock[@]}"; then
    identity_pid=$started_pid
    identity_port=$(start_line_value port "$save_dir/anvil-identity.out")
    public_key=$(start_line_value public_key "$save_dir/anvil-identity.out")
    identity=(--identity "http://127.0.0.1:$identity_port")
    echo "The identity provider is running on 127.0.0.1:$identity_port (log: $save_dir/anvil-identity.log)."
    bash "$root/tools/server-settings.sh" "$settings_file" "$save_dir/anvil-server.ini" "SOCIAL_LOGIN_PUBLIC_KEY=$public_key"
    if start_role anvil-server "$save_dir/anvil-server.out" serve --db "$save_dir/anvil-server.db" \
      --settings "$save_dir/anvil-server.ini" --host 127.0.0.1 --port 0 "${server_clock[@]}"; then
      server_pid=$started_pid
      port=$(start_line_value port "$save_dir/anvil-server.out")
      backend=(--backend "http://127.0.0.1:$port")
      echo "anvil-server is running on 127.0.0.1:$port (log: $save_dir/anvil-server.log)."
    else
      offline "anvil-server did not start (see $save_dir/anvil-server.log)"
    fi
  else
    offline "the identity provider did not start (see $save_dir/anvil-identity.log)"
  fi
fi
echo "The save is kept in $save_dir (remove that folder to start over)."

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build_dir/app/anvil" ]]; then
  status=0
  "$build_dir/app/anvil" --tables "$tables_dir" --data "$save_dir" "${backend[@]}" "${identity[@]}" "${game_options[@]}" || status=$?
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
"$build_dir/app/anvil-cli" --tables "$tables_dir" --data "$save_dir" --channel none "${backend[@]}" "${identity[@]}" "${game_options[@]}" \
  || status=$?
exit "$status"
