#!/usr/bin/env bash
# Lays out the demo station in an installed TAVO_ZEL9 folder: the settings file and an exchange
# folder holding a few acceptance files booked today. Usage: setup-demo.sh <installed folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=$(cd "$1" && pwd)
exchange="$demo/exchange"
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
