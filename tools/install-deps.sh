#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core fonts-wqy-microhei fonts-tlwg-loma-ttf
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libsqlite3-dev libcpp-httplib-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openssl libpq-dev postgresql gnuplot-nox
  libdeflate-dev libsodium-dev libboost-dev
  chromium
)

# `install-deps.sh test` adds what the browser tests drive: Debian's chromium, and puppeteer-core from the
# npm registry (below); and what the page's test builds the browser build with (as `web` below).
if [ "${1:-}" = test ]; then
  packages+=(chromium emscripten dpkg-dev make)
  # A machine with a node of its own (and its npm) keeps it.
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
  fi
fi
# `install-deps.sh fuzz` adds what the fuzz targets need: clang with libFuzzer and its sanitizers.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
# `install-deps.sh web` adds the WebAssembly toolchain and what tools/web-deps.sh needs to fetch and
# build the libraries from Debian's sources (the deb-src entry is added by tools/web-deps.sh itself).
if [ "${1:-}" = web ]; then
  packages+=(emscripten dpkg-dev make)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The console's browser tests drive Debian's chromium through puppeteer-core from the npm registry, kept
# outside the clone (ANVIL_BROWSER_DRIVER, by default ~/.cache/anvil/browser-driver); it never downloads a
# browser of its own.
install_browser_driver() {
  local dir="${ANVIL_BROWSER_DRIVER:-${XDG_CACHE_HOME:-$HOME/.cache}/anvil/browser-driver}"
  if [ -f "$dir/node_modules/puppeteer-core/package.json" ]; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "note: npm is missing; the console's browser tests will be skipped" >&2
    return 0
  fi
  mkdir -p "$dir"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund --prefix "$dir" puppeteer-core@24.10.2
}

if ((${#missing[@]} > 0)); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo_cmd=(sudo)
    else
      echo "error: not root and sudo is not available; install these packages: ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "${1:-}" = test ]; then
  install_browser_driver
fi
