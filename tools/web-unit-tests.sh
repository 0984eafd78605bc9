#!/usr/bin/env bash
# Builds the platform and game unit suites with emscripten, in a build folder of their own, and runs each
# under node. The tests that cannot run there are listed, each with its reason, in
# tests/web/node-exclusions.txt and left out through a GoogleTest filter; the run prints how many each
# suite has, how many ran and passed, failed, skipped, and how many were left out.
#   tools/web-unit-tests.sh [BUILD_DIR]     (default build/web-tests; WEB_JOBS sets the build's -j)
# Exits 77 (skipped) on a machine without emscripten or node, or without the page's libraries built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/build/web-tests}")
suites=(platform_tests game_tests)

for tool in emcc node; do
  command -v "$tool" >/dev/null 2>&1 || { echo "web-unit-tests: SKIPPED: $tool not found (tools/install-deps.sh web)"; exit 77; }
done
# The libraries of the page come first; googletest alone is built here when it is missing.
if ! listing=$(bash "$here/tools/web-deps.sh" --list 2>&1); then
  echo "web-unit-tests: SKIPPED: $listing"
  exit 77
fi
if grep '^missing' <<<"$listing" | grep -vq '/googletest-'; then
  echo "web-unit-tests: SKIPPED: the web libraries are not built (tools/web-deps.sh):"
  grep '^missing' <<<"$listing"
  exit 77
fi

mkdir -p "$out"
start=$SECONDS
# -O1: the suites are built for checking, not for speed, and a lighter optimiser saves most of the build.
if ! WEB_TARGET=web_unit_suites bash "$here/tools/web-build.sh" "$out" -DANVIL_WEB_TESTS=ON \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" >"$out/build.log" 2>&1; then
  tail -n 30 "$out/build.log" >&2
  echo "web-unit-tests: the build failed (log: $out/build.log)" >&2
  exit 1
fi
echo "web-unit-tests: built in $((SECONDS - start)) s"

exclusions=$here/tests/web/node-exclusions.txt
# The exclusions of a suite as one negative GoogleTest filter: "-A.b:C.d".
filter_of() { awk -v suite="$1" '$1 == suite { printf "%s%s", (n++ ? ":" : "-"), $2 }' "$exclusions"; }
# The count in a summary line of GoogleTest's, such as "[  PASSED  ] 12 tests.".
count() { awk -v pattern="$1" '$0 ~ pattern { n = $4 } END { print n + 0 }' "$2"; }

while read -r kind path reason; do
  [ "$kind" = file ] || continue
  echo "web-unit-tests: not built: $path ($(grep -cE '^TEST(_F|_P)?\(' "$here/$path") tests): $reason"
done <"$exclusions"
while read -r suite pattern reason; do
  case "$suite" in platform_tests | game_tests) echo "web-unit-tests: excluded: $pattern: $reason" ;; esac
done <"$exclusions"

mkdir -p "$out/test-tmp"
status=0
for suite in "${suites[@]}"; do
  js="$out/web-tests/$suite.js"
  filter=$(filter_of "$suite")
  all=$(node "$js" --gtest_list_tests | grep -c '^  ')
  kept=$(node "$js" --gtest_list_tests --gtest_filter="${filter:--}" | grep -c '^  ' || true)
  log="$out/$suite.log"
  began=$SECONDS
  set +e
  (cd "$out" && node "$js" --gtest_filter="${filter:--}" --gtest_brief=1) >"$log" 2>&1
  rc=$?
  set -e
  passed=$(count '^\[  PASSED  \] [0-9]+ test' "$log")
  skipped=$(count '^\[  SKIPPED \] [0-9]+ test' "$log")
  failed=$(grep -cE '^\[  FAILED  \] [A-Za-z_]+\.' "$log" || true)
  echo "web-unit-tests: $suite: $all tests, $((all - kept)) excluded, $passed passed, $failed failed," \
    "$skipped skipped, in $((SECONDS - began)) s (log: $log)"
  if ((rc != 0 || failed > 0 || passed + skipped != kept)); then
    grep -E '^\[  FAILED  \]|Failure|Aborted|RuntimeError' "$log" | head -n 40 >&2 || true
    tail -n 5 "$log" >&2
    status=1
  fi
done
exit "$status"
