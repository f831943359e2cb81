#!/usr/bin/env bash
# Builds TAVO_ZEL9, installs it into demo/ and starts it there. When demo/ has no settings file
# yet, the demo station of tools/demo is laid out first. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
demo="$root/demo"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target TAVO_ZEL9 catalogs
cmake --install "$root/build" --prefix "$demo" >/dev/null
if [ ! -f "$demo/TAVO_ZEL9.ini" ]; then
  "$root/tools/demo/setup-demo.sh" "$demo"
fi
cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec ./TAVO_ZEL9
else
  echo "No display: running under Xvfb (nothing will be visible)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./TAVO_ZEL9
fi
