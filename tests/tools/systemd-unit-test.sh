#!/usr/bin/env bash
# The service unit server/deploy/anvil-server@.service: systemd finds nothing to warn about in it (when
# systemd-analyze is installed), and its ExecStart line, with the program, database and settings of this
# scratch folder put in, starts anvil-server, which stops with status 0 on the unit's stop signal.
#   systemd-unit-test.sh ANVIL_SERVER BUILD_SETTINGS SOURCE_DIR SCRATCH
set -euo pipefail
server_bin=$1
build_settings=$2
source_dir=$3
scratch=$4
unit="$source_dir/server/deploy/anvil-server@.service"
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}
sed "s|/usr/local/bin/anvil-server|$server_bin|" "$unit" >"$scratch/anvil-server@8081.service"
if command -v systemd-analyze >/dev/null; then
  if ! out=$(systemd-analyze verify "$scratch/anvil-server@8081.service" 2>&1) || [[ -n "$out" ]]; then
    fail "systemd-analyze verify: $out"
  fi
else
  echo "systemd-analyze is not installed: the unit's syntax is not checked"
fi
grep -q '^TimeoutStopSec=' "$unit" || fail "the unit sets no stop timeout"
grep -q '^User=' "$unit" || fail "the unit runs as root"
grep -q '^EnvironmentFile=' "$unit" || fail "the unit takes no environment file for the password"

# The command line as systemd runs it: continuation lines joined, %i the port.
exec_start=$(sed -n '/^ExecStart=/,/[^\\]$/p' "$unit" | sed 's/\\$//' | tr '\n' ' ' | sed 's/^ExecStart=//')
read -ra words <<<"$exec_start"
args=()
for ((i = 1; i < ${#words[@]}; ++i)); do
  case "${words[i - 1]}" in
    --db) args+=("$scratch/anvil.db"); continue ;;
    --settings) args+=("$scratch/server.ini"); continue ;;
  esac
  [[ "${words[i]}" == %i ]] && { args+=(0); continue; }
  args+=("${words[i]}")
done
# An identity provider's public key of its own (no development key, which the server takes only with --dev).
bash "$source_dir/tools/server-settings.sh" "$build_settings" "$scratch/server.ini" \
  "SOCIAL_LOGIN_PUBLIC_KEY=$(openssl rand -hex 32)"
"$server_bin" "${args[@]}" >"$scratch/out" 2>"$scratch/err" &
pid=$!
# Up to half a minute for a loaded machine, unless the server ended.
for _ in $(seq 1 600); do
  grep -q '"listening":true' "$scratch/out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
grep -q '"listening":true' "$scratch/out" || fail "the unit's command line did not start the server: $(cat "$scratch/err")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || fail "the server stopped with status $status on SIGTERM"

if [[ $failed -ne 0 ]]; then exit 1; fi
rm -rf "$scratch"
echo "the service unit passes systemd's check and its command line starts and stops anvil-server"
