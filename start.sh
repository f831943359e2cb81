#!/usr/bin/env bash
# Builds TAVO_ZEL9, installs it into demo/ and starts it there, with a simulated tester on
# demo/ports/COM1 (port 1 of the demo settings). When demo/ has no settings file yet, the demo
# station of tools/demo is laid out first. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
demo="$root/demo"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target TAVO_ZEL9 catalogs tavo-tester-sim
cmake --install "$root/build" --prefix "$demo" >/dev/null
if [ ! -f "$demo/TAVO_ZEL9.ini" ]; then
  "$root/tools/demo/setup-demo.sh" "$demo"
else
  "$root/tools/demo/setup-demo.sh" --keys "$demo" >/dev/null
fi

# The simulated tester: paced like the real line, results after a few "still measuring" polls.
# One started by hand on the same link (for example with other options) is used as it is.
link="$demo/ports/COM1"
mkdir -p "$demo/ports"
simulator=
if flock -n "$demo/ports/.COM1.lock" true; then
  "$root/build/tools/simulator/tavo-tester-sim" --link "$link" --keys "$demo/keys" --pace \
    --rounds 4 >"$demo/tester-sim.log" 2>&1 &
  simulator=$!
  trap 'kill "$simulator" 2>/dev/null; wait "$simulator" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [ -L "$link" ] && break
    kill -0 "$simulator" 2>/dev/null || { cat "$demo/tester-sim.log"; exit 1; }
    sleep 0.1
  done
  echo "Simulated tester on $link (log: $demo/tester-sim.log)"
else
  echo "A simulated tester already holds $link: using it."
fi

cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  ./TAVO_ZEL9
else
  echo "No display: running under Xvfb (nothing will be visible)."
  xvfb-run -a -s "-screen 0 1280x1024x24" ./TAVO_ZEL9
fi
