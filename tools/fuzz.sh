#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time from its seed corpus and prints, per target,
# the executions per second, the time run and what was found. Findings (crashes, sanitizer reports,
# failed properties, time-outs) are kept in BUILD/findings/ and make the run fail.
#   tools/fuzz.sh BUILD [SECONDS] [TARGET...]     SECONDS per target, 60 by default; FUZZ_JOBS at once
set -uo pipefail
build=${1:?usage: tools/fuzz.sh BUILD [SECONDS] [TARGET...]}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
cd "$(dirname "$0")/.."
source_corpus=fuzz/corpus
targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in "$build"/fuzz/fuzz_*; do [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
jobs=${FUZZ_JOBS:-$(( $(nproc) > 2 ? $(nproc) / 2 : 1 ))}
mkdir -p "$build/findings" "$build/fuzz-logs"
# The game targets write and sync files at every input: a memory-backed folder keeps that cheap.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

run_one() {
  local name=$1 exe="$build/fuzz/fuzz_$1" corpus="$build/fuzz-corpus/$1"
  mkdir -p "$corpus"
  [ -d "$source_corpus/$name" ] && cp -n "$source_corpus/$name"/* "$corpus"/ 2>/dev/null
  local dict=() 
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name-" > "$build/fuzz-logs/$name.log" 2>&1
  echo $? > "$build/fuzz-logs/$name.status"
}
export -f run_one
export build seconds source_corpus

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

failed=0
printf '%-16s %12s %10s %8s %s\n' target "execs/s" "seconds" corpus findings
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  units=$(ls "$build/fuzz-corpus/$name" | wc -l)
  status=$(cat "$build/fuzz-logs/$name.status")
  found=$(ls "$build/findings" | grep -c "^$name-" || true)
  verdict="none"
  if [ "$status" != 0 ] || [ "$found" != 0 ]; then
    failed=1
    verdict="$found kept in $build/findings (exit $status): $(grep -m1 -E 'ERROR|property failed|runtime error|SUMMARY' "$log")"
  fi
  printf '%-16s %12s %10s %8s %s\n' "$name" "${execs:-?}" "$seconds" "$units" "$verdict"
done
exit $failed
