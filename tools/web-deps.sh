#!/usr/bin/env bash
# Builds the C libraries the window needs (SDL2 and friends) for WebAssembly with emscripten, from
# Debian's own source packages, and installs each into a cache folder outside the clone, keyed by the
# package's version:  $ANVIL_WEB_CACHE/<source-package>-<version>/{include,lib}
# A library already in the cache is not built again. Run as root (it may add a deb-src entry).
#
#   tools/web-deps.sh               build what is missing, then link tools/web-deps-check.c against the
#                                   cache and run it under node
#   tools/web-deps.sh --list        print each library's cache folder and whether it is built
#   tools/web-deps.sh --prefix-path print the cache folders as one CMAKE_PREFIX_PATH (;-separated)
#
# ANVIL_WEB_CACHE defaults to ~/.cache/anvil-web; WEB_DEPS_JOBS (default 4) sets the build's -j.
set -euo pipefail

cache=${ANVIL_WEB_CACHE:-$HOME/.cache/anvil-web}
jobs=${WEB_DEPS_JOBS:-4}
# Build order: each library may use the ones before it. googletest is for the unit suites run under node
# (tools/web-unit-tests.sh), not for the page.
libraries=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-image openssl libdeflate googletest)

die() { echo "web-deps: $*" >&2; exit 1; }

for tool in emcc emconfigure emmake emcmake cmake ninja make apt-get dpkg-source; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool not found (run: tools/install-deps.sh web)"
done

# Adds a deb-src entry for each Debian archive the machine already takes binary packages from, so that
# the sources come from the same archive and suite as the installed packages.
ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    return
  fi
  [ "$(id -u)" -eq 0 ] || die "no deb-src entry for the Debian archive; run once as root to add it"
  local out=/etc/apt/sources.list.d/anvil-deb-src.sources
  : >"$out.tmp"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$out" ] || continue
    # deb822 stanzas: keep those on a Debian archive, as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$out.tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line entries: "deb [opts] URI suite components" -> stanza.
    awk '$1 == "deb" && /debian\.org/ {
           i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
           printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n\n", $i, $(i + 1), comps }' \
      /etc/apt/sources.list >>"$out.tmp"
  fi
  [ -s "$out.tmp" ] || { rm -f "$out.tmp"; die "found no Debian archive in the apt sources"; }
  mv "$out.tmp" "$out"
  echo "web-deps: added $out"
  apt-get update -qq
}

# The version apt would fetch for a source package, with the epoch dropped (it has no place in a path).
source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -1 | sed 's/^[0-9]*://'
}

prefix_of() { echo "$cache/$1-$(source_version "$1")"; }

# Unpacks the Debian source of a package (with Debian's patches applied) into a scratch folder and
# prints the unpacked tree's path.
fetch_source() {
  local pkg=$1 work=$2
  (cd "$work" && apt-get source -qq "$pkg=$(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' |
    sort -V | tail -1)" >/dev/null 2>&1) || die "apt-get source $pkg failed"
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -1
}

# Builds one library from its unpacked source; the libraries before it in the list are found in their
# cache folders (headers, archives, pkg-config files and sdl2-config).
build_one() {
  local pkg=$1 prefix=$2 src=$3
  local inc="" lib="" pc="" path=$PATH dep d pc_prefixes=""
  for dep in "${libraries[@]}"; do
    [ "$dep" = "$pkg" ] && break
    d=$(prefix_of "$dep")
    inc+=" -I$d/include"
    lib+=" -L$d/lib"
    pc+="${pc:+:}$d/lib/pkgconfig"
    path="$d/bin:$path"
    pc_prefixes+="${pc_prefixes:+;}$d"
  done
  export CFLAGS="-O2$inc" CPPFLAGS="$inc" LDFLAGS="$lib" PKG_CONFIG_LIBDIR="$pc" PATH="$path"
  cd "$src"
  case "$pkg" in
    zlib)
      emconfigure ./configure --static --prefix="$prefix"
      emmake make -j "$jobs" libz.a
      emmake make install-libLTLIBRARIES install-data-am 2>/dev/null || emmake make install
      ;;
    libpng1.6 | freetype)
      local extra=()
      [ "$pkg" = freetype ] &&
        extra=(--without-harfbuzz --without-brotli --without-bzip2 --with-zlib=yes --with-png=yes)
      emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
        --disable-shared --enable-static "${extra[@]}"
      emmake make -j "$jobs"
      emmake make install
      ;;
    libsdl2-ttf | libsdl2-image)
      # Debian's sources of these carry no generated configure; their CMake build needs no autotools.
      local extra=()
      case "$pkg" in
        libsdl2-ttf) extra=(-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF) ;;
        # The window reads PNG and writes PNG and JPEG. Its bundled stb_image, miniz and tiny_jpeg do
        # all three, where the libpng backend would leave JPEG to a libjpeg built as well.
        libsdl2-image) extra=(-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
                              -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
                              -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF) ;;
      esac
      emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="${pc_prefixes}" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=BOTH \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=BOTH "${extra[@]}"
      cmake --build build-web -j "$jobs"
      cmake --install build-web
      ;;
    libsdl2)
      # SDL2's own emscripten support: its configure knows the emscripten host.
      emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
        --disable-shared --enable-static --disable-assembly --disable-cpuinfo
      emmake make -j "$jobs"
      emmake make install
      ;;
    openssl)
      # libcrypto alone: no assembly, threads, sockets, engines or loadable modules in a page.
      emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock \
        no-ui-console no-tests no-afalgeng no-async --prefix="$prefix" --libdir=lib
      sed -i 's|^CROSS_COMPILE=.*|CROSS_COMPILE=|' Makefile
      emmake make -j "$jobs" build_generated libcrypto.a
      mkdir -p "$prefix/include/openssl" "$prefix/lib"
      cp include/openssl/*.h "$prefix/include/openssl/"
      cp libcrypto.a "$prefix/lib/"
      ;;
    libdeflate)
      # A plain Makefile; its install also puts libdeflate.pc in place.
      emmake make -j "$jobs" CC=emcc AR=emar DISABLE_SHARED=1 PREFIX="$prefix" install
      rm -rf "$prefix/bin"
      ;;
    googletest)
      # Its own CMake build; the page has no threads, and gtest builds without them when asked.
      emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
      cmake --build build-web -j "$jobs"
      cmake --install build-web
      ;;
    *) die "no build recipe for $pkg" ;;
  esac
}

# Emscripten's JavaScript optimiser needs Debian's node modules (acorn), which a node from outside
# Debian does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

ensure_deb_src

if [ "${1:-}" = --prefix-path ]; then
  path=""
  for pkg in "${libraries[@]}"; do path+="${path:+;}$(prefix_of "$pkg")"; done
  echo "$path"
  exit 0
fi

if [ "${1:-}" = --list ]; then
  for pkg in "${libraries[@]}"; do
    prefix=$(prefix_of "$pkg")
    if [ -f "$prefix/.built" ]; then echo "built    $prefix"; else echo "missing  $prefix"; fi
  done
  exit 0
fi

mkdir -p "$cache"
failed=()
for pkg in "${libraries[@]}"; do
  prefix=$(prefix_of "$pkg")
  if [ -f "$prefix/.built" ]; then
    echo "web-deps: $pkg cached in $prefix"
    continue
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/anvil-web-deps.XXXXXX")
  log="$cache/$(basename "$prefix").log"
  echo "web-deps: building $pkg into $prefix (log: $log)"
  start=$SECONDS
  src=$(fetch_source "$pkg" "$work")
  rm -rf "$prefix"
  # The build runs in a subshell that stops at its first failing step.
  set +e
  (set -e; build_one "$pkg" "$prefix" "$src") >"$log" 2>&1
  rc=$?
  set -e
  if ((rc == 0)); then
    touch "$prefix/.built"
    echo "web-deps: $pkg built in $((SECONDS - start)) s, $(du -sh "$prefix" | cut -f1)"
  else
    rm -rf "$prefix"
    failed+=("$pkg")
    echo "web-deps: $pkg FAILED after $((SECONDS - start)) s; last lines of $log:" >&2
    tail -n 15 "$log" >&2
  fi
  rm -rf "$work"
done

if ((${#failed[@]} > 0)); then
  die "not built: ${failed[*]}"
fi

# Links a small program against every library in the cache and runs it under node: a PNG written and
# read back and a JPEG written and read back through SDL_image, a line of text drawn through SDL_ttf
# (FreeType, with libpng and zlib), a SHA-256 through libcrypto and a CRC-32 through libdeflate.
check() {
  local here work flags=() pkg d font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  [ -f "$font" ] || die "$font not found (fonts-dejavu-core)"
  for pkg in "${libraries[@]}"; do
    d=$(prefix_of "$pkg")
    flags+=(-I"$d/include" -I"$d/include/SDL2" -L"$d/lib")
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/anvil-web-check.XXXXXX")
  emcc -O2 "$here/web-deps-check.c" "${flags[@]}" -lSDL2_image -lSDL2_ttf -lSDL2 -lfreetype -lpng16 -lz -lcrypto -ldeflate \
    --embed-file "$font@/font.ttf" -o "$work/check.js" || { rm -rf "$work"; die "check: link failed"; }
  # This emscripten's loader takes node's fetch for a browser's and cannot read a local .wasm with it.
  node --no-experimental-fetch "$work/check.js" /font.ttf || { rm -rf "$work"; die "check: run failed"; }
  rm -rf "$work"
}
check
