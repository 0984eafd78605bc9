#!/usr/bin/env bash
# The load program's refusals, which must never read as a pass: an unknown option or a bad value stops it
# with status 2 and its usage; a PostgreSQL server on which it cannot make its databases stops it with
# status 1 and says the user needs CREATEDB.
#   load-test-options-test.sh ANVIL_LOAD SCRATCH
set -uo pipefail
load=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
# case: EXPECTED_STATUS TEXT_IN_STDERR ARGS...
check() {
  local expected=$1 text=$2
  shift 2
  "$load" "$@" >"$scratch/out" 2>"$scratch/err"
  local status=$?
  [[ $status -eq $expected ]] || { echo "FAILED: anvil_load $* exited $status, not $expected"; failed=1; }
  grep -q -- "$text" "$scratch/err" || { echo "FAILED: anvil_load $*: no \"$text\" in: $(cat "$scratch/err")"; failed=1; }
}
check 2 "unknown option" --bogus 1
check 2 "usage" --players 0
check 2 "needs a value" --players
check 2 "unknown option" --threads many
# Nothing listens on port 1 of loopback.
check 1 "needs CREATEDB" --players 4 --threads 2 --limit 30 --pg "postgresql://anvil@127.0.0.1:1/postgres?connect_timeout=2"
if [[ $failed -ne 0 ]]; then exit 1; fi
rm -rf "$scratch"
echo "the load program refuses bad options and a server it cannot use"
