#!/usr/bin/env bash
# Draws the charts of docs/balance.md again from the tables that ship: a 30-day campaign of 16 seeds for
# each policy (and the greedy player watching adverts), 5 sessions of 15 minutes a day. Needs a build folder
# with anvil-sim (default build/bench); keeps the charts and summaries in docs/balance/. With a second
# argument, the runs (rows, saves, summaries) stay in that folder, one subfolder per player, to be read.
set -euo pipefail
build_dir=${1:-build/bench}
jobs=${JOBS:-8}
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${2:-}" ]; then
  out=$2
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$root/docs/balance"
for player in idle casual greedy greedy-adverts; do
  policy=${player%-adverts}
  adverts=off
  [ "$player" != "$policy" ] && adverts=on
  "$build_dir/app/anvil-sim" --days 30 --seed 1 --runs 16 --jobs "$jobs" --policy "$policy" --adverts "$adverts" \
    --tables "$root/data" --out "$out/$player" 2>/dev/null
  for chart in chapter coins time-to-chapter; do
    cp "$out/$player/charts/$chart.png" "$root/docs/balance/$player-$chart.png"
  done
  cp "$out/$player/summary.json" "$root/docs/balance/$player-summary.json"
  echo "$player: docs/balance/$player-*.png"
done
