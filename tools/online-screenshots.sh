#!/usr/bin/env bash
# Remakes the screenshots of the online panels (postbox, coupon, news with its event banner, help, ranking)
# from a real anvil-server: a scratch server on loopback, an operator's coupon, news, help threads and postbox items,
# six players who record their progress through anvil-cli, and the window driven by a script under xvfb-run.
set -euo pipefail
build_dir=${1:-build/dev}
root="$(cd "$(dirname "$0")/.." && pwd)"
out_dir="$root/docs/screenshots"
scratch="$(mktemp -d)"
now="2024-03-01T12:00:00Z"
server="$build_dir/server/anvil-server"
cli="$build_dir/app/anvil-cli"
settings="$build_dir/anvil-settings.ini"
[[ -f "$settings" ]] || settings="$root/build/anvil-settings.ini"
ranking=$(sed -n 's/^RANKING_UID=//p' "$settings")
admin() { "$server" admin --db "$scratch/anvil.db" --create --now "$now" "$@" >/dev/null; }

admin ranking create "$ranking"
admin news add --title "Patch 1.2: faster forging" --url "https://anvil.invalid/news/12"
admin news add --title "Spring festival: double coins all week" --url "https://anvil.invalid/news/spring"
admin news add --title "Meet the eighth warrior" --url "https://anvil.invalid/news/warrior"
admin news add --section help --title "How do I merge? Drag a piece onto an equal one." --url "https://anvil.invalid/help/1"
admin news add --section help --title "Lost your save? Load it from the cloud in the options." --url "https://anvil.invalid/help/2"
admin news add --section help --title "Coupons arrive in your postbox." --url "https://anvil.invalid/help/3"
admin coupon add SPRING24 --item GEM --count 500

# No player here signs in: any provider's public key of its own serves.
bash "$root/tools/server-settings.sh" "$settings" "$scratch/server.ini" REQUEST_WINDOW_SECONDS=7200 \
  "SOCIAL_LOGIN_PUBLIC_KEY=$(openssl rand -hex 32)"
# The event banner the service-info record points at, served by the server from its picture folder.
mkdir -p "$scratch/pictures"
gnuplot -e 'set terminal png size 780,260 background "#2a6f97" font "DejaVuSans-Bold,40"; set output "'"$scratch"'/pictures/spring.png";
  unset border; unset tics; unset key; set label 1 "Spring festival" at screen 0.5,0.62 center tc rgb "#ffe08a";
  set label 2 "double coins all week" at screen 0.5,0.3 center font "DejaVuSans,26" tc rgb "white"; plot [0:1][0:1] NaN'
"$server" serve --db "$scratch/anvil.db" --settings "$scratch/server.ini" --now "$now" --pictures "$scratch/pictures" \
  >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
trap 'kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 1 50); do
  port=$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$scratch/server.out" | head -n 1)
  [[ -n "$port" ]] && break
  sleep 0.1
done
url="http://127.0.0.1:$port"
admin service-info set --json '{"banner":{"en_US":[{"title":"Spring festival","url":"https://anvil.invalid/news/spring","image":"'"$url"'/pictures/spring.png","image_width":"780","image_height":"260"}]}}'

# Players who reached several places: each records its progress when it meets the backend at start.
names=(Brunhild Tavish Oksana Ferro Milo Quill)
stages=("4 12" "3 30" "3 2" "2 18" "1 40" "1 9")
for i in "${!names[@]}"; do
  uuid=$(printf '1000000%d-0000-4000-8000-00000000000%d' "$i" "$i")
  printf 'set identity %s %s\nset stage %s\nrestart\nnet wait\nquit\n' "$uuid" "${names[$i]}" "${stages[$i]}" |
    "$cli" --data "$scratch/player$i" --seed 1 --now "$now" --backend "$url" >/dev/null
done

# The player of the screenshots: past the first-play guide (its forge, then the new weapon onto the first),
# at a later stage, with gifts waiting.
me="20000000-0000-4000-8000-000000000000"
python3 - "$cli" "$scratch/me" "$now" "$url" "$me" <<'PY'
import json, subprocess, sys
cli, data, now, url, me = sys.argv[1:]
game = subprocess.Popen([cli, "--data", data, "--seed", "1", "--now", now, "--backend", url],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def send(line):
    game.stdin.write(line + "\n")
    game.stdin.flush()
    return json.loads(game.stdout.readline())
send("set identity %s Ada" % me)
send("tap MakeFirstBtn")
send("advance 2")
weapons = [p["id"] for p in send("state")["pieces"] if p["kind"] == 0]
send("drag %d %d" % (weapons[1], weapons[0]))
send("advance 2")
send("set stage 2 6")
send("restart")
send("net wait")
send("quit")
game.wait()
PY
admin postbox send --player "$me" --item GOLD --count 25000 --message "Welcome back!"
admin postbox send --player "$me" --item CRAFT_X3 --count 60
admin postbox send --player "$me" --item WP --count 12 --message "A goblin left this"
admin postbox send --player "$me" --item STARTERPACK --count 1

cat >"$scratch/script.txt" <<'SCRIPT'
wait 3
screenshot online-news.png
key escape
wait 1
tap MailBtn
wait 2
screenshot online-postbox.png
tap PopUpCanvas/PopUps/PostboxPanel/Plate/CloseBtn
wait 1
tap CouponBtn
wait 1
tap CouponInput
type SPRING24
wait 1
screenshot online-coupon.png
tap CouponOkBtn
wait 2
key escape
wait 1
tap HelpBtn
wait 2
screenshot online-help.png
key escape
wait 1
tap MoreBtn
wait 1
tap RankingBtn
wait 2
screenshot online-ranking.png
quit
SCRIPT
xvfb-run -a -s "-screen 0 1080x1920x24" "$build_dir/app/anvil" --data "$scratch/me" --scene Play --seed 1 --now "$now" \
  --backend "$url" --channel none --mute --size 540x1170 --script "$scratch/script.txt" --screenshot-dir "$out_dir"
echo "screenshots in $out_dir: online-news.png online-postbox.png online-coupon.png online-help.png online-ranking.png"
