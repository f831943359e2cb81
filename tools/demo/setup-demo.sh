#!/usr/bin/env bash
# Lays out the demo station in an installed TAVO_ZEL9 folder: the settings file, an exchange
# folder holding a few acceptance files booked today, and the demo keys.
# Usage: setup-demo.sh [--keys] <installed folder>   (--keys: only the keys, where missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
keys_only=0
if [ "${1:-}" = "--keys" ]; then
  keys_only=1
  shift
fi
demo=$(cd "$1" && pwd)
exchange="$demo/exchange"

# Keys: the demo tester's shared values, and a signing key made here for this demo folder alone
# (a private key is never committed). Existing keys are kept.
mkdir -p "$demo/keys"
[ -f "$demo/keys/tester.xml" ] || cp "$here/keys/tester.xml" "$demo/keys/tester.xml"
if [ ! -f "$demo/keys/private.xml" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  openssl genrsa -out "$work/key.pem" 1024 2>/dev/null
  python3 "$here/../../tests/fixtures/crypto/pem_to_keyvalue.py" "$work/key.pem" "$work"
  cp "$work/private.xml" "$work/public.xml" "$demo/keys/"
  chmod 600 "$demo/keys/private.xml"
fi
if [ "$keys_only" = 1 ]; then
  echo "Demo keys laid out in $demo/keys"
  exit 0
fi
mkdir -p "$exchange"

cat > "$demo/TAVO_ZEL9.ini" <<INI
[Paths]
DIR_FAR=$exchange
[Communication]
COMPort=1
[Options]
AutoStartOnSingleRev=0
AutoCloseOnEnd=0
INI

today=$(date +%d%m%Y)
year=$(( 10#$(date +%Y) % 100 ))   # acceptance files begin with the year, no leading zero
while IFS='|' read -r number fabbrica tipo targa telaio omologa motore cognome nome sesso; do
  case "$number" in ''|'#'*) continue ;; esac
  # The base name has 8 characters: the year, then the booking number.
  name=$(printf '%s%0*d' "$year" $((8 - ${#year})) "$number")
  sed -e "s|@TODAY@|$today|g" -e "s|@FABBRICA@|$fabbrica|g" -e "s|@TIPO@|$tipo|g" \
      -e "s|@TARGA@|$targa|g" -e "s|@TELAIO@|$telaio|g" -e "s|@OMOLOGA@|$omologa|g" \
      -e "s|@MOTORE@|$motore|g" -e "s|@COGNOME@|$cognome|g" -e "s|@NOME@|$nome|g" \
      -e "s|@SESSO@|$sesso|g" -e 's|$|\r|' \
      "$here/acceptance.template" > "$exchange/$name.ACC"
done < "$here/samples.txt"
echo "Demo station laid out in $demo (exchange folder: $exchange)"
