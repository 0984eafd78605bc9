#!/usr/bin/env bash
# Takes the console's pictures in docs/screenshots/console/ again: runs the console's browser test with
# ANVIL_CONSOLE_SCREENSHOTS pointed there. Usage: tools/console-screenshots.sh [BUILD_DIR] (build/ci by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
out="$root/docs/screenshots/console"
mkdir -p "$out"
ANVIL_CONSOLE_SCREENSHOTS="$out" "$build/tests/cli_tests" --gtest_filter='ConsoleBrowserTest.*'
ls "$out"
