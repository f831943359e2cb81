#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when some are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev wx-common wx3.2-i18n
  libmbedtls-dev
  libgtest-dev
  xvfb xauth xdotool
  # a window manager on the test display, so focus moves as on a desktop (xprop sees it there)
  openbox x11-utils
  gettext locales
  openssl python3
  fonts-liberation
  libcairo2-dev
  # the printed report's face "Calibri" resolves to this metric-compatible font through
  # fontconfig's own alias list (30-metric-aliases.conf of fontconfig-config)
  fonts-crosextra-carlito
  # printing tests: GTK's print dialog driven headless, and the printed PDF read back
  libgtk-3-dev
  poppler-utils
  # fuzzing: clang with libFuzzer and the sanitizers
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Tests need these locales generated on the system: Italian, and German for a language a
# station adds (the framework recognises a system language only when its locale exists).
for wanted in it_IT de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^${wanted}\.utf-\?8\$"; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    if ! grep -q "^${wanted}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "${wanted}.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo_cmd[@]}" locale-gen
  fi
done
