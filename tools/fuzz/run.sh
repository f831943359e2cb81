#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (clang, libFuzzer, address and undefined-behaviour
# sanitizers; FUZZ_BUILD_DIR names another folder) and runs them, at most FUZZ_JOBS (default 4)
# at once. Prints per target the executions, the coverage reached (libFuzzer's cov and ft) and
# any finding with the input it saved (<build>/crashes/<target>/). Exits non-zero on a finding.
#
#   tools/fuzz/run.sh SECONDS [TARGET...]  looks for new inputs for the given seconds each,
#                                          growing <build>/corpus/<target>
#   tools/fuzz/run.sh --smoke [TARGET...]  the test suite's run: every committed input
#                                          (tests/fuzz/corpus) once, seed 1, no new inputs, so
#                                          the same tree gives the same verdict
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

smoke=0
seconds=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
else
  seconds=${1:?usage: tools/fuzz/run.sh SECONDS [TARGET...] | --smoke [TARGET...]}
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_acceptance fuzz_keyfile fuzz_tester_reply fuzz_settings
                                     fuzz_codepage fuzz_crypto)
jobs=${FUZZ_JOBS:-4}

max_len() {
  case "$1" in
    fuzz_acceptance) echo 8192 ;;
    fuzz_keyfile) echo 16384 ;;
    fuzz_tester_reply) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

# One configure, then only what changed: the smoke run of the test suite builds it too.
# Parallel callers (two smoke runs) take turns.
mkdir -p "$build"
exec 9>"$build/.lock"
flock 9
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j"${FUZZ_BUILD_JOBS:-4}" >"$build/build.log" 2>&1 || {
  tail -40 "$build/build.log"
  exit 1
}
flock -u 9

run_one() {
  local target=$1 mode log inputs
  if [ $smoke -eq 1 ]; then mode=smoke; else mode=run; fi
  log="$build/logs/$mode-$target.log"
  mkdir -p "$build/crashes/$target" "$build/logs" "$build/tmp/$target-$mode"
  rm -f "$log.rc"
  local seeds="$root/tests/fuzz/corpus/$target" dict=()
  [ ! -f "$root/tests/fuzz/$target.dict" ] || dict=(-dict="$root/tests/fuzz/$target.dict")
  if [ $smoke -eq 1 ]; then
    # Each committed input as a file of its own: libFuzzer runs exactly these and mutates none.
    inputs=(-seed=1 -runs=1 "$seeds"/*)
  else
    mkdir -p "$build/corpus/$target"
    inputs=("$build/corpus/$target" "$seeds" -max_total_time="$seconds" "${dict[@]}")
  fi
  # Scratch files of the target (settings and key files it writes) stay inside the build. A
  # finding exits non-zero: its status is kept, not taken by errexit (a missing status counts
  # as a finding, never the one of an earlier run).
  local rc=0
  TMPDIR="$build/tmp/$target-$mode" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$build/fuzz/$target" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$(max_len "$target")" -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$target/" "${inputs[@]}" >"$log" 2>&1 || rc=$?
  echo $rc >"$log.rc"
}

pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$target" &
  pids+=($!)
done
wait || true

failed=0
if [ $smoke -eq 1 ]; then mode=smoke; else mode=run; fi
printf '%-18s %12s %8s %8s %8s  %s\n' target executions exec/s cov ft result
for target in "${targets[@]}"; do
  log="$build/logs/$mode-$target.log"
  rc=$(cat "$log.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  ft=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  if [ "$rc" = 0 ]; then
    result=ok
  else
    failed=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    # A replayed input is not saved again: it is the one the target was running.
    [ -n "$artifact" ] || artifact=$(sed -n 's/^Running: //p' "$log" | tail -1)
    result="FINDING (exit $rc) ${artifact:-no input saved}; log: $log"
  fi
  printf '%-18s %12s %8s %8s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
    "${ft:-?}" "$result"
  # The targets' own summary: framework assertions and framework rules met.
  grep "^\[$target\]" "$log" | sed 's/^/    /' || true
  if [ "$rc" != 0 ]; then
    grep -A12 -m1 -E '=== FUZZ FINDING|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$log" \
      | sed 's/^/    /' || true
  fi
done
exit $failed
