#!/usr/bin/env bash
# Makes the fuzz seed corpora in fuzz/corpus/ from real files: plays a few short games with anvil-cli and
# takes their save, backup and payload, plus the designer tables and samples of the texts the readers
# see. Run from the source tree after a dev build; the corpora are checked in, so this is needed only to
# refresh them.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/dev/app/anvil-cli
settings=build/dev/anvil-settings.ini
out=fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$cli" ] || { echo "build the dev preset first" >&2; exit 1; }

# The harness of the backup target encrypts with its own password (fuzz/BackupFuzz.cpp).
fuzz_key_hex=$(printf 'anvil-fuzz-key16' | od -An -tx1 | tr -d ' \n')
game_key_hex=$(grep '^BACKUP_PASSWORD=' "$settings" | cut -d= -f2- | tr -d '\n' | od -An -tx1 | tr -d ' \n')

play() {  # play NAME SEED SCRIPT: one game, its files kept in $work/NAME
  printf '%b' "$3" | "$cli" --data "$work/$1" --seed "$2" --now 2026-03-14T09:00:00 >/dev/null
}
play fresh 1 'state\nquit\n'
play guide 2 'tap MakeFirstBtn\nadvance 2\nstate\nquit\n'
play forged 3 'tap MakeFirstBtn\nadvance 2\nset coin 5606\nset diamond 1234\ntap MakeBtn\nadvance 1\ntap MakeBtn\nadvance 1\ntap ShieldTab\ntap MakeBtn\nadvance 1\nadvance 400\npause\naway 7200\nresume\nadvance 30\nquit\n'
play long 4 'tap MakeFirstBtn\nadvance 2\nset coin 1e40\nset stage 3 12\nadvance 900\nrestart\nadvance 60\nquit\n'

rm -rf "$out"
mkdir -p "$out"/{save_file,save_game,preferences,backup,cloud_payload,tables,amount,date_text,cli_line,backend_reply,server_form,server_request}
for game in fresh guide forged long; do
  save="$work/$game/Save.txt"
  [ -f "$save" ] || continue
  cp "$save" "$out/save_file/$game.txt"
  tail -n +2 "$save" > "$out/save_game/$game.body"
  backup="$work/$game/ExtraSave01.txt"
  if [ -f "$backup" ]; then
    # The payload as the game wrote it: decrypted with the build's password, the pad dropped.
    openssl enc -d -aes-128-ecb -nopad -K "$game_key_hex" -in "$backup" -out "$work/plain"
    python3 - "$work/plain" "$out/cloud_payload/$game.json" "$work/padded" <<'PY'
import os, sys
data = open(sys.argv[1], 'rb').read()
text = data[:-data[-1]]
open(sys.argv[2], 'wb').write(text)
pad = 16 - len(text) % 16
open(sys.argv[3], 'wb').write(text + os.urandom(pad - 1) + bytes([pad]))
PY
    openssl enc -e -aes-128-ecb -nopad -K "$fuzz_key_hex" -in "$work/padded" -out "$out/backup/$game.bin"
  fi
done
cp data/*.csv "$out/tables/"

# Preference files in the tagged format: the restore flag and a device id, one with a token that does not open.
python3 - "$out/preferences" <<'PY'
import sys, zlib
def tagged(lines):
    body = ''.join(l + '\n' for l in lines).encode()
    return b'ANVIL-SAVE v1 len=%d crc32=%08x\n' % (len(body), zlib.crc32(body)) + body
open(sys.argv[1] + '/restore.txt', 'wb').write(tagged(['i Save=1', 's PlayORVIKDeviceUniqueID=0f4c2d8e-1b2a-4c3d-8e9f-112233445566']))
open(sys.argv[1] + '/token.txt', 'wb').write(tagged(['s PlayORVIKAccessToken=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA', 'i Save=0']))
open(sys.argv[1] + '/empty.txt', 'wb').write(tagged([]))
PY

# Amounts as the cloud keeps them, and doubles as the formatter gets them (8 raw bytes each).
i=0
for text in '512_' '12.5_' '1.23 A' '4.56 AB' '4.56 BB' '999.99 CV' '179.76 CX' '7 QQ' '5606' '-1.5 A'; do
  printf '%s' "$text" > "$out/amount/text$i"; i=$((i+1))
done
python3 - "$out/amount" <<'PY'
import struct, sys
for i, v in enumerate([0.0, 999.5, 1234.0, 5606.0, 9.9999e302, -1e308, 1.7976931348623157e308, float('nan')]):
    open('%s/double%d' % (sys.argv[1], i), 'wb').write(struct.pack('<d', v))
PY
i=0
for text in '3/14/2026 9:00:00 AM' '12/31/9999 11:59:59 PM' '1/1/0001 12:00:00 AM' '2/29/2024 23:59:59' \
            '2026-03-14T09:00:00' '2024-03-01T12:00:00.123456Z' '2024-03-01 12:00'; do
  printf '%s' "$text" > "$out/date_text/date$i"; i=$((i+1))
done
printf 'state\ntap MakeFirstBtn\nadvance 2\ndrag 2 1\nlog\n' > "$out/cli_line/guide.txt"
printf 'set coin 1e300\nformat 1e300\nparse new 1.23 AB\nparse old 4.56 BB\nset stage 8 1000\n' > "$out/cli_line/numbers.txt"
printf 'pause\naway 86400\nresume\nrestart\nobjects Main\ntouch down 0,-4.5\ntouch up 0,-4.5\nkey back\n' > "$out/cli_line/lifecycle.txt"
printf 'tap WarriorBtn\ntap Canvas/Panels/WarriorPanel/BackBtn\nframes 30\nhelp\nquit\n' > "$out/cli_line/panels.txt"
# Backend replies as anvil-server writes them, and the forms and requests the game sends it.
printf '%s' '{"data":{"token":"t0k3n","time":1790000000,"postbox_count":2,"subscription":[]}}' > "$out/backend_reply/init.json"
printf '%s' '{"error":{"http_code":401,"message_code":"ACCESS_TOKEN_REFUSED"}}' > "$out/backend_reply/refused.json"
printf '%s' '{"error":{"http_code":503,"message_code":"SERVICE_UPDATE"}}' > "$out/backend_reply/update.json"
printf '%s' '{"data":{"item":[{"uid":"7","item_code":"DIA","item_count":50,"expire":86400}]}}' > "$out/backend_reply/postbox.json"
printf '%s' '{"data":{"season":3,"order":[{"rank":1,"nickname":"P","score":120,"country":"DE"}]}}' > "$out/backend_reply/ranking.json"
printf '%s' 'error' > "$out/backend_reply/error.txt"
form='uuid=0f4c2d8e-1b2a-4c3d-8e9f-112233445566&nickname=Player&version=1.0.0&platform=desktop&ts=1790000000&hash=abc%2Bdef%3D'
printf '%s' "$form" > "$out/server_form/init.txt"
printf '%s' 'uuid=u&nickname=A+B&code=COUPON%2D1&version=1&platform=desktop&ts=1&hash=x' > "$out/server_form/coupon.txt"
printf '%s' 'a=1&a=2&b=&c=%E2%82%AC' > "$out/server_form/repeats.txt"
printf '\001/v20180501/access/init\nContent-Type: application/x-www-form-urlencoded\n\n%s' "$form" > "$out/server_request/init-signed"
printf '\000/v20180501/access/init\nX-Playorvik-Key: k\n\n%s' "$form" > "$out/server_request/init-raw"
printf '\001/storage/v20180501/storage/load\nAuthorization: Bearer t0k3n\n\nuuid=u&skey=s' > "$out/server_request/storage-load"
printf '\001/v20180501/postbox/item_send\n\nuuid=u&nickname=n&item_code=DIA&item_count=5&item_expire_day=1&version=1&platform=d' > "$out/server_request/send"
printf '\000/health\n\n' > "$out/server_request/health"

echo "corpora written to $out:"
for d in "$out"/*/; do echo "  $(basename "$d"): $(ls "$d" | wc -l) files"; done
