#!/usr/bin/env bash
# Runs every benchmark binary of a build folder.
set -euo pipefail
build_dir=${1:-build/bench}
"$build_dir/bench/anvil_bench" --benchmark_counters_tabular=true
"$build_dir/bench/anvil_server_bench"
"$build_dir/bench/anvil_soak_bench"
