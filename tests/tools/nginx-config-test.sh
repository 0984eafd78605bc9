#!/usr/bin/env bash
# The proxy config of server/deploy/anvil-nginx.conf under a real nginx on loopback, in front of a real
# anvil-server, all in a scratch folder: it passes `nginx -t`; it forwards to the processes, skipping one
# that is down; its own refusals (body too large, rate limit, no process) are the game's JSON errors; the
# health check is not public; a process back after an outage is served at once.
#   nginx-config-test.sh NGINX ANVIL_SERVER BUILD_SETTINGS SOURCE_DIR SCRATCH
# Exits 77 (skipped) when nginx is not installed.
set -euo pipefail
nginx=$1
server_bin=$2
build_settings=$3
source_dir=$4
scratch=$5
if [[ -z "$nginx" || ! -x "$nginx" ]]; then
  echo "nginx is not installed: the proxy config test is skipped"
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch/tmp"
nginx_pid=""
server_pid=""
cleanup() {
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}
read -r https_port live_port dead_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(3)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=api.example -keyout "$scratch/api.key" \
  -out "$scratch/api.crt" >/dev/null 2>&1
# The operator's edits: the certificate, the address to listen on, one live and one dead process.
sed -e "s|/etc/anvil/tls/api.example.crt|$scratch/api.crt|; s|/etc/anvil/tls/api.example.key|$scratch/api.key|" \
  -e "s|listen 443 ssl;|listen 127.0.0.1:$https_port ssl;|" \
  -e "s|127.0.0.1:8081 |127.0.0.1:$live_port |; s|127.0.0.1:8082 |127.0.0.1:$dead_port |" \
  -e "/127.0.0.1:808[34] /d" "$source_dir/server/deploy/anvil-nginx.conf" >"$scratch/anvil.conf"
cat >"$scratch/nginx.conf" <<CONF
daemon off;
pid $scratch/nginx.pid;
error_log $scratch/error.log;
events {}
http {
  access_log off;
  client_body_temp_path $scratch/tmp/body;
  proxy_temp_path $scratch/tmp/proxy;
  fastcgi_temp_path $scratch/tmp/fastcgi;
  uwsgi_temp_path $scratch/tmp/uwsgi;
  scgi_temp_path $scratch/tmp/scgi;
  include $scratch/anvil.conf;
}
CONF
if ! "$nginx" -t -p "$scratch" -c "$scratch/nginx.conf" >"$scratch/check.txt" 2>&1; then
  echo "FAILED: nginx -t refuses the config: $(cat "$scratch/check.txt")"
  exit 1
fi

start_server() {
  "$server_bin" serve --db "$scratch/anvil.db" --settings "$scratch/server.ini" --port "$live_port" \
    >"$scratch/server.out" 2>>"$scratch/server.err" &
  server_pid=$!
  # Up to half a minute for a loaded machine, unless the server ended.
  for _ in $(seq 1 600); do
    grep -q '"listening":true' "$scratch/server.out" 2>/dev/null && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "FAILED: anvil-server did not start: $(cat "$scratch/server.err")"
  exit 1
}
# An identity provider's public key of its own (no development key, which the server takes only with --dev).
bash "$source_dir/tools/server-settings.sh" "$build_settings" "$scratch/server.ini" \
  "SOCIAL_LOGIN_PUBLIC_KEY=$(openssl rand -hex 32)"
start_server
"$nginx" -p "$scratch" -c "$scratch/nginx.conf" 2>>"$scratch/error.log" &
nginx_pid=$!
url="https://127.0.0.1:$https_port"
for _ in $(seq 1 600); do
  curl -ks -o /dev/null "$url/" && break
  kill -0 "$nginx_pid" 2>/dev/null || break
  sleep 0.05
done

# request NAME EXPECTED_STATUS EXPECTED_CODE_OR_EMPTY [CURL OPTIONS...]: one request, its status and, for an
# error the proxy makes, its JSON body and type.
request() {
  local name=$1 status=$2 code=$3
  shift 3
  local got
  got=$(curl -ks -o "$scratch/body" -D "$scratch/headers" -w '%{http_code}' "$@") || true
  [[ "$got" == "$status" ]] || { fail "$name: status $got, not $status ($(head -c 200 "$scratch/body"))"; return; }
  [[ -z "$code" ]] && return
  grep -qi '^content-type: application/json' "$scratch/headers" || fail "$name: not JSON: $(grep -i '^content-type' "$scratch/headers")"
  python3 -c 'import json,sys; e=json.load(open(sys.argv[1]))["error"]; assert e["http_code"]==int(sys.argv[2]) and e["message_code"]==sys.argv[3], e' \
    "$scratch/body" "$status" "$code" 2>/dev/null || fail "$name: the body is not the game's error form: $(head -c 200 "$scratch/body")"
}

# The processes' own replies pass through (a JSON 404 of anvil-server), the dead process skipped.
for i in 1 2 3 4; do request "forwarded $i" 404 "UNKNOWN_ENDPOINT" "$url/v20180501/nothing"; done
request "health not public" 404 "NOT_FOUND" "$url/health"
head -c 9000000 /dev/zero >"$scratch/big"
request "body too large" 413 "REQUEST_TOO_LARGE" -X POST --data-binary "@$scratch/big" "$url/storage/v20180501/storage/save"
kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
server_pid=""
request "no process" 502 "BACKEND_UNAVAILABLE" "$url/v20180501/nothing"
start_server
request "a process back is served at once" 404 "UNKNOWN_ENDPOINT" "$url/v20180501/nothing"
# A burst beyond the limit, over one connection; once it is spent the client is served again.
urls=()
for _ in $(seq 1 80); do urls+=(-o /dev/null "$url/v20180501/nothing"); done
codes=$(curl -ks -w '%{http_code}\n' "${urls[@]}" || true)
grep -q '^429$' <<<"$codes" || fail "a burst of 80 requests met no rate limit: $(sort <<<"$codes" | uniq -c | tr '\n' ' ')"
request "rate limited" 429 "RATE_LIMITED" "$url/v20180501/nothing"
sleep 2.5
request "served again after the burst" 404 "UNKNOWN_ENDPOINT" "$url/v20180501/nothing"

if [[ $failed -ne 0 ]]; then exit 1; fi
cleanup
trap - EXIT
rm -rf "$scratch"
echo "the proxy config passes nginx -t, forwards, answers its own refusals in JSON and serves a process back at once"
