#!/usr/bin/env bash
# Builds everything and runs every test headless. Installs what a fresh Debian machine lacks.
# Then runs the cases that meet the machine (labels files, locales, display) again as the
# machine's other users would: as an ordinary user and without mount rights (when started as
# root), on an English desktop and on an Italian one. Everything it writes stays in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
cd "$build"
log="$build/ctest-output.log"
: >"$log"
failed=()

# suite NAME [COMMAND PREFIX...] -- [CTEST OPTIONS...]: one CTest run under a display of its own,
# with a home and a temporary folder of its own in build/runs/NAME.
suite() {
  local name=$1
  shift
  local prefix=()
  while [ "$1" != -- ]; do
    prefix+=("$1")
    shift
  done
  shift
  local dir="$build/runs/$name"
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/tmp"
  [ -z "${run_owner:-}" ] || chown -R "$run_owner" "$dir"
  echo "== test.sh: $name" | tee -a "$log"
  # -noreset: with no reset when the last client leaves, a test starting at that moment still
  # finds the display.
  if ! env HOME="$dir/home" TMPDIR="$dir/tmp" "${prefix[@]}" \
      xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@" 2>&1 | tee -a "$log"; then
    failed+=("$name")
  fi
}

# The cases, in the environment the caller has.
suite all --

machine_cases='^(files|locales|display)$'
if [ "$(id -u)" -eq 0 ]; then
  # An ordinary user (uid 65534, nobody), who owns the build folder meanwhile (the cases write
  # beside their executables) and gives it back afterwards.
  owner=$(stat -c %u:%g "$root")
  nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user=("${nobody[@]}" --)
  restore() { chown -R "$owner" "$build"; }
  trap restore EXIT
  chown -R 65534:65534 "$build"
  # Whether the user can write in the build folder, tried for real.
  reaches() { "${user[@]}" sh -c 'cd "$1" && : >.probe && rm .probe' probe "$build/tests"; }
  if ! reaches 2>/dev/null; then
    # A folder above the checkout is closed to other users (a clone in root's home): the user
    # may then read and search past permissions, as the home's owner could; what it may write
    # stays an ordinary user's, which is what these cases are about.
    echo "test.sh: $build lies in a folder closed to other users: the ordinary user may search" \
      "folders there" | tee -a "$log"
    # (no_setuid_fixup: access(2) then honours the capability too, as the cases' checks do.)
    user=("${nobody[@]}" --securebits +no_setuid_fixup --inh-caps +dac_read_search
      --ambient-caps +dac_read_search --)
  fi
  if reaches; then
    run_owner=65534:65534 suite ordinary-user "${user[@]}" -- -L "$machine_cases"
  else
    echo "test.sh: uid 65534 cannot reach $build: the run as an ordinary user cannot be made" \
      "here" | tee -a "$log"
    failed+=(ordinary-user)
  fi
  restore
  trap - EXIT
  # Root in a container without mount rights.
  suite no-mount-rights setpriv --bounding-set -sys_admin --inh-caps -sys_admin -- \
    -- -L '^files$'
fi

# A desktop with English locales (and the ones the tests need besides), made into a folder of
# the build that LOCPATH names instead of the system's.
locales="$build/test-locales"
made=()
for wanted in en_US en_GB it_IT de_DE; do
  if [ ! -f "$locales/$wanted.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$locales"
    # 1 means warnings only: the locale is made.
    { localedef -i "$wanted" -f UTF-8 "$locales/$wanted.UTF-8" || [ $? -eq 1 ]; } &
    made+=($!)
  fi
done
for pid in "${made[@]}"; do
  wait "$pid"
done
suite english env -u LC_ALL -u LANGUAGE LOCPATH="$locales" LANG=en_US.UTF-8 -- -L locales
suite italian env -u LC_ALL -u LANGUAGE LANG=it_IT.UTF-8 -- -L locales

# A case that skipped has not tested: here that is a failure, whatever CTest's verdict.
if grep -q '(Skipped)' "$log"; then
  echo "test.sh: a skipped case counts as failed (see above)" >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed in the run(s): ${failed[*]}" >&2
  exit 1
fi
