#!/usr/bin/env bash
# `make play`'s script run headless as a newcomer runs it, in a scratch data folder: with the build's
# server and settings the game is online and signed in through the identity provider (a cloud save reaches
# the server and succeeds) and both servers are stopped afterwards; with the settings file missing the script says the game plays offline.
#   play-script-test.sh PLAY_SCRIPT BUILD_DIR SCRATCH
set -euo pipefail
play=$1
build_dir=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
unset DISPLAY WAYLAND_DISPLAY
failed=0
fail() {
  echo "FAILED ($1): $2"
  failed=1
}
# A game started in the main scene has no backend identity yet (the intro makes one): the test gives it one.
commands=$'state\nset identity a0000000-0000-4000-8000-00000000000a Ada\npress 47\nnet wait 30\nlog\nstate\nquit\n'

# case: BUILD_DIR EXPECT (online|offline)
run_case() {
  local name=$1 dir=$2 expect=$3
  local data="$scratch/$name-data" out="$scratch/$name.out"
  XDG_DATA_HOME="$data" bash "$play" "$dir" --seed 7 --now 2024-03-01T12:00:00Z <<<"$commands" >"$out" 2>"$scratch/$name.err" ||
    fail "$name" "the script exited $? ($(tail -n 3 "$scratch/$name.err"))"
  grep -q "The save is kept in $data/anvil" "$out" || fail "$name" "the script does not say where the save is kept"
  local state log after
  state=$(grep '^{"' "$out" | sed -n 1p)
  after=$(grep '^{"' "$out" | grep '"online":' | tail -n 1)
  log=$(grep '"backend":\[' "$out" || true)
  if [[ $expect == online ]]; then
    grep -q '^anvil-server is running on 127.0.0.1:' "$out" || fail "$name" "no server started: $(head -n 2 "$out")"
    grep -q '^The identity provider is running on 127.0.0.1:' "$out" || fail "$name" "no identity provider started: $(head -n 2 "$out")"
    grep -q '"signedIn":true' <<<"$after" || fail "$name" "the game is not signed in: $after"
    # The account is the provider's ("u-" and 32 hexadecimal digits), not the stand-in's local one.
    grep -Eq '"userId":"u-[0-9a-f]{32}"' <<<"$after" || fail "$name" "the account is not the provider's: $after"
    [[ "$(stat -c %a "$data/anvil/anvil-identity.key")" == 600 ]] || fail "$name" "the provider's key file is open to others"
    grep -q '"backend":"http://127.0.0.1:' <<<"$state" || fail "$name" "the game's backend is not the server: $state"
    grep -q '"endpoint":"URL_PLAYORVIK_API_STORAGE_SAVE","frame":[0-9]*,"status":100' <<<"$log" ||
      fail "$name" "the cloud save did not succeed: $log"
    if pgrep -f "$data/anvil/anvil-server.db" >/dev/null; then fail "$name" "the server was left running"; fi
    if pgrep -f "$data/anvil/anvil-identity.db" >/dev/null; then fail "$name" "the identity provider was left running"; fi
  else
    grep -q 'playing offline' "$out" || fail "$name" "the script does not say the game plays offline: $(head -n 2 "$out")"
    grep -q '"backend":"off"' <<<"$state" || fail "$name" "the game is not offline: $state"
  fi
}

run_case online "$build_dir" online
# The same programs without the settings file beside them.
mkdir -p "$scratch/bare/app" "$scratch/bare/server"
ln -s "$(cd "$build_dir" && pwd)/app/anvil-cli" "$scratch/bare/app/anvil-cli"
ln -s "$(cd "$build_dir" && pwd)/server/anvil-server" "$scratch/bare/server/anvil-server"
run_case no-settings "$scratch/bare" offline

if [[ $failed -ne 0 ]]; then exit 1; fi
rm -rf "$scratch"
echo "make play's script finds the game online beside its server, and says when it plays offline"
