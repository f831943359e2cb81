#!/usr/bin/env bash
# Builds the benchmarks in Release and prints their figures.
# A benchmark folder with its own run.sh (for example one that compares with another tool) is
# run through it, with BENCH_BIN_DIR naming where the executables are; otherwise its bench_*
# executables are run directly. Pass folder names to run only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/install-deps.sh"
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVO_BUILD_BENCH=ON -DTAVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
export BENCH_BIN_DIR="$build/bench-bin"

run_under_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
  fi
}

# A benchmark that misses its limits exits non-zero: the others still run, and so does this.
# Everything they print is kept, so the missed limits can be named again at the end.
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
exec > >(tee "$printed")
selected=("$@")
missed=()
for dir in "$root"/tools/bench/*/; do
  name=$(basename "$dir")
  if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then continue; fi
  echo "== $name"
  if [ -x "$dir/run.sh" ]; then
    run_under_display "$dir/run.sh" || missed+=("$name")
  else
    for exe in "$BENCH_BIN_DIR"/bench_"$name"*; do
      [ ! -x "$exe" ] || run_under_display "$exe" || missed+=("$(basename "$exe")")
    done
  fi
done
if [ ${#missed[@]} -gt 0 ]; then
  lines=$(grep '^LIMIT MISSED' "$printed" || true)
  [ -z "$lines" ] || echo "$lines"
  echo "benchmarks that failed or missed a limit: ${missed[*]}"
  exit 1
fi
