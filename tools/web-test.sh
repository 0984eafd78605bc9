#!/usr/bin/env bash
# The browser build's test: builds the page (tools/web-build.sh, the libraries cached outside the clone),
# takes the desktop window's first picture for the same seed and clock under a virtual display, then plays
# the page in headless chromium (tests/web/page-test.js), against anvil-server's game server and identity
# provider, whose cloud save anvil-cli then loads.
#   tools/web-test.sh SCRATCH DESKTOP_ANVIL ANVIL_SERVER ANVIL_CLI
# Exits 77 (skipped) when the machine lacks emscripten, node, chromium, the browser driver or xvfb-run,
# saying which; `tools/install-deps.sh web` installs them.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$1
desktop=$2
server=$3
cli=$4
skip() { echo "SKIPPED: $1"; exit 77; }
command -v emcc >/dev/null || skip "no emscripten (tools/install-deps.sh web)"
command -v node >/dev/null || skip "no node"
command -v xvfb-run >/dev/null || skip "no xvfb-run"
[ -x /usr/bin/chromium ] || skip "no chromium (tools/install-deps.sh web)"
driver=${ANVIL_BROWSER_DRIVER:-${XDG_CACHE_HOME:-$HOME/.cache}/anvil/browser-driver}
[ -f "$driver/node_modules/puppeteer-core/package.json" ] || skip "no puppeteer-core in $driver (tools/install-deps.sh)"

rm -rf "$scratch"
mkdir -p "$scratch"
web="$scratch/../web-build"
if ! WEB_JOBS=${WEB_JOBS:-$(nproc)} bash "$here/tools/web-build.sh" "$web" > "$scratch/web-build.log" 2>&1; then
  tail -40 "$scratch/web-build.log"
  echo "FAIL: the browser build did not build (log: $scratch/web-build.log)"
  exit 1
fi

# The desktop window's intro for the same seed, clock and size, after the same 150 fixed steps.
printf 'wait 2.5\nscreenshot intro.png\nquit\n' > "$scratch/desktop-script.txt"
xvfb-run -a -s '-screen 0 1280x1400x24' "$desktop" --data "$scratch/desktop-save" --tables "$here/data" --seed 8 \
  --now 2024-03-01T12:00:00Z --mute --scene Intro --device-lang en --size 540x1170 \
  --script "$scratch/desktop-script.txt" --screenshot-dir "$scratch/desktop-shots" > "$scratch/desktop.log" 2>&1
if [ ! -f "$scratch/desktop-shots/intro.png" ]; then
  cat "$scratch/desktop.log"
  echo "FAIL: the desktop window took no picture"
  exit 1
fi
exec node "$here/tests/web/page-test.js" "$web" "$scratch" "$scratch/desktop-shots/intro.png" "$server" "$cli" "$here/data"
