#!/usr/bin/env bash
# Runs every benchmark of a build folder: the Google Benchmark binary, then the balance-run timings.
set -euo pipefail
build_dir=${1:-build/bench}
"$build_dir/bench/anvil_bench" --benchmark_counters_tabular=true
"$build_dir/bench/anvil_server_bench"
"$build_dir/bench/anvil_soak_bench"
# The exposure probe and the load test use the PostgreSQL of tools/pg-test-server.sh when it can start one.
state="$build_dir/test-tmp/pg"
bash "$(dirname "$0")/pg-test-server.sh" start "$state"
status=0
"$build_dir/bench/anvil_exposure_probe" || status=$?
"$build_dir/bench/anvil_load" || status=$?
bash "$(dirname "$0")/pg-test-server.sh" stop "$state"
bash "$(dirname "$0")/bench-sim.sh" "$build_dir" || status=$?
# The page in headless chromium against the desktop window, its first frame and its download.
bash "$(dirname "$0")/web-bench.sh" "$build_dir" || status=$?
exit "$status"
