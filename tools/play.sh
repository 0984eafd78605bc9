#!/usr/bin/env bash
# Starts the game: the window when there is a display and the window program was built, else the
# headless driver in this terminal. Both read the tables from data/ and keep the save in the user's
# data folder.
set -euo pipefail
build_dir=${1:-build/release}
tables_dir="$(cd "$(dirname "$0")/.." && pwd)/data"
save_dir="${XDG_DATA_HOME:-$HOME/.local/share}/anvil"
mkdir -p "$save_dir"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build_dir/app/anvil" ]]; then
  status=0
  "$build_dir/app/anvil" --tables "$tables_dir" --data "$save_dir" || status=$?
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
exec "$build_dir/app/anvil-cli" --tables "$tables_dir" --data "$save_dir" --channel none
