#!/usr/bin/env bash
# Builds everything and runs every test headless. Installs what a fresh Debian machine lacks.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
cd "$root/build"
# -noreset: with no reset when the last client leaves, a test starting at that moment still
# finds the display.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j"$(nproc)" \
  | tee "$root/build/ctest-output.log"
# A case that skipped has not tested: here that is a failure, whatever CTest's verdict.
if grep -q '(Skipped)' "$root/build/ctest-output.log"; then
  echo "test.sh: a skipped case counts as failed (see above)" >&2
  exit 1
fi
