#!/usr/bin/env bash
# Builds the game for the browser into build/web: the libraries first (tools/web-deps.sh, cached outside
# the clone), then the game with emscripten's toolchain. The page is build/web/index.html with anvil.js,
# anvil.wasm and anvil.data beside it; tools/web-serve.sh serves the folder.
#   tools/web-build.sh [BUILD_DIR [CMAKE_OPTION...]]
# BUILD_DIR defaults to build/web; WEB_JOBS sets the build's -j (default nproc); WEB_TARGET builds another
# target than the page (tools/web-unit-tests.sh builds the unit suites so, in a folder of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/web}
shift || true
target=${WEB_TARGET:-anvil}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
bash tools/web-deps.sh >/dev/null
prefix=$(bash tools/web-deps.sh --prefix-path)
pkgconfig=""
IFS=';' read -ra folders <<<"$prefix"
openssl=""
for folder in "${folders[@]}"; do
  [ -d "$folder/lib/pkgconfig" ] && pkgconfig="${pkgconfig:+$pkgconfig:}$folder/lib/pkgconfig"
  case "$(basename "$folder")" in openssl-*) openssl=$folder ;; esac
done
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
[ -f "$toolchain" ] || { echo "web-build: no emscripten toolchain at $toolchain (tools/install-deps.sh web)" >&2; exit 1; }
# nlohmann-json is header-only: the browser build takes Debian's headers through a folder of its own, so
# no other desktop header leaks in.
headers="$out/host-headers"
mkdir -p "$headers"
ln -sfn /usr/include/nlohmann "$headers/nlohmann"
PKG_CONFIG_LIBDIR="$pkgconfig" cmake -S . -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DOPENSSL_ROOT_DIR="$openssl" -DOPENSSL_USE_STATIC_LIBS=ON \
  -DANVIL_WEB_HOST_HEADERS="$(realpath "$headers")" "$@" >/dev/null
PKG_CONFIG_LIBDIR="$pkgconfig" cmake --build "$out" -j "${WEB_JOBS:-$(nproc)}" --target "$target"
if [ "$target" = anvil ]; then echo "web-build: the page is $out/index.html"; fi
