#!/usr/bin/env bash
# The page against the desktop window: the same main scene with 96 more pieces on the board, timed in
# headless chromium (tests/web/page-bench.js) and by the window's own benchmark (anvil --bench-frames)
# under a virtual display; the page's first frame and its download.
#   tools/web-bench.sh BUILD_DIR      (BUILD_DIR holds the desktop anvil; the page is built in BUILD_DIR/web)
# Skips, saying why, on a machine without the browser tools.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/bench}
scratch="$build/test-tmp/web-bench"
command -v emcc >/dev/null && [ -x /usr/bin/chromium ] && command -v xvfb-run >/dev/null || {
  echo "web-bench: skipped (needs emscripten, chromium and xvfb-run: tools/install-deps.sh test)"
  exit 0
}
rm -rf "$scratch" && mkdir -p "$scratch"
bash "$here/tools/web-build.sh" "$build/web" > "$scratch/web-build.log" 2>&1 || { tail -20 "$scratch/web-build.log"; exit 1; }
page=$(node "$here/tests/web/page-bench.js" "$build/web" "$scratch" 600) || { echo "$page"; exit 1; }
xvfb-run -a -s '-screen 0 1280x1400x24' "$build/app/anvil" --bench-frames 600 --data "$scratch/desktop-save" \
  > "$scratch/desktop-bench.txt" 2>&1
desktop=$(grep -m1 '^96 more pieces on the board, kept' "$scratch/desktop-bench.txt") ||
  { cat "$scratch/desktop-bench.txt"; echo "web-bench: the window's benchmark printed no row"; exit 1; }
PAGE="$page" DESKTOP="$desktop" python3 - <<'PY'
import json, os
page = json.loads(os.environ["PAGE"])
fields = os.environ["DESKTOP"].split()
# "96 more pieces on the board, kept  MEDIAN P99 DRAW_MEDIAN DRAW_P99 CORE%"
median, p99 = float(fields[-5]), float(fields[-4])
print("anvil page benchmark (headless chromium, software GL) against the desktop window (software renderer)")
print(f"{'(milliseconds)':38} {'frame median':>13} {'frame p99':>10}")
print(f"{'window, 96 more pieces on the board':38} {median:13.3f} {p99:10.3f}")
print(f"{'page, 96 more pieces on the board':38} {page['frame_median_ms']:13.3f} {page['frame_p99_ms']:10.3f}")
print(f"page / window, frame median: {page['frame_median_ms'] / median:.2f}x (aim: at most 2x)")
print(f"first drawn frame after the address is opened: {page['first_frame_ms']} ms on loopback (aim: under 2000)")
mb = lambda n: n / (1024 * 1024)
print(f"download: {mb(page['download_bytes']):.1f} MB, {mb(page['download_gzip_bytes']):.1f} MB gzip, "
      f"{mb(page['download_brotli_bytes']):.1f} MB brotli (aim: under 10 MB)")
for name, f in page["files"].items():
    print(f"  {name:12} {f['bytes']:>9} bytes, {f['gzip']:>9} gzip, {f['brotli']:>9} brotli")
PY
