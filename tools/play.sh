#!/usr/bin/env bash
# Starts the game: the window when there is a display and the window program was built, else the
# headless driver in this terminal.
set -euo pipefail
build_dir=${1:-build/release}
data_dir="$(cd "$(dirname "$0")/.." && pwd)/data"
save_dir="${XDG_DATA_HOME:-$HOME/.local/share}/anvil"
mkdir -p "$save_dir"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$build_dir/app/anvil" ]]; then
  exec "$build_dir/app/anvil" --data "$data_dir" --save "$save_dir"
fi
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting anvil-cli in this terminal (one command per line; try 'state', 'help' or 'quit')."
else
  echo "The window program is not built yet: starting anvil-cli in this terminal (try 'state', 'help' or 'quit')."
fi
exec "$build_dir/app/anvil-cli" --data "$data_dir" --save "$save_dir" --channel none
