#!/usr/bin/env bash
# Takes a screenshot of every kind of popup over the main scene, in the window under a virtual display,
# into docs/screenshots/popups/ (or the folder given). Usage: tools/popup-screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir=${1:-$root/build/dev}
out_dir=${2:-$root/docs/screenshots/popups}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out_dir"

popups=(
  "caution 1" "caution 10" "goblin-caution 0" "fail 1" "fail 5" "news" "artifact" "equip 6" "book 6" "reward 0" "ad 2"
  "buff 0" "ads-up-level 85" "ads-reset-skill 90" "vip-reward" "boss-reward" "book-reward 0" "gift-card"
  "first-skill 0" "stage 1" "stage 3" "special 0" "special 1" "special 2" "offline" "review" "first-reward"
  "cloud 0" "cloud 4" "cloud-confirm" "cloud-done 1" "buff-mail 1" "coupon-mail" "shop 0" "shop 1" "vip" "master" "ranking" "goblin 0"
  "goblin 1" "rank-crack" "loading" "exit"
)
{
  # A player past the first merge, so that the guide holds nothing back.
  echo "wait 1"
  echo "tap MakeFirstBtn"
  echo "wait 2"
  echo "drag Board/WeaponFolder#0 Board/WeaponFolder#1"
  echo "wait 2.5"
  for p in "${popups[@]}"; do
    echo "popup $p"
    echo "wait 0.45"
    echo "screenshot ${p// /-}.png"
    echo "popup close"
    echo "wait 0.2"
  done
  echo "quit"
} > "$work/script.txt"
xvfb-run -a -f "$work/Xauthority" -s "-screen 0 1280x1400x24" "$build_dir/app/anvil" --data "$work/save" --tables "$root/data" \
  --seed 3 --now 2026-03-14T09:00:00 --mute --scene Play --device-lang en --size 405x878 \
  --script "$work/script.txt" --screenshot-dir "$out_dir"
echo "popup screenshots in $out_dir"
