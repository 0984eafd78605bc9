#!/usr/bin/env bash
# The balance-run benchmark: a 30-day campaign of the greedy player (5 sessions of 15 minutes a day), one seed
# on one core and 16 seeds on every core. Prints the wall time and how much faster than real time the game was
# played (minutes of play) and lived (days on the clock, time away included).
set -euo pipefail
build_dir=${1:-build/bench}
sim="$build_dir/app/anvil-sim"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
days=30
play_seconds=$((days * 5 * 15 * 60))
clock_seconds=$((days * 24 * 3600))

# Prints the wall and user seconds of one command.
timed() {
  local TIMEFORMAT='%R %U'
  { time "$@" >/dev/null 2>"$out/stderr"; } 2>&1
}

report() {
  local label=$1 runs=$2 jobs=$3
  read -r wall user < <(timed "$sim" --days "$days" --seed 1 --runs "$runs" --jobs "$jobs" --policy greedy \
    --out "$out/runs-$runs")
  awk -v label="$label" -v wall="$wall" -v user="$user" -v runs="$runs" -v play="$play_seconds" -v clock="$clock_seconds" \
    'BEGIN { printf "%-34s wall %7.2f s  cpu %7.2f s  play x%-9.0f clock x%.0f\n", label, wall, user, runs * play / wall, runs * clock / wall }'
}

echo "anvil-sim: greedy player, $days days of 5 x 15 min (aim: one seed on one core under 20 s)"
report "1 seed, 1 core" 1 1
cores=$(nproc)
report "16 seeds, $cores cores" 16 "$cores"
