#!/usr/bin/env bash
# Our crypto throughput beside openssl's on this machine, with the ratio to each limit. Both sides
# are measured in CPU time, in turns, one round on each CPU this script may use (at most eight),
# both sides of a round on the same CPU; the best figure of each side is compared. On a shared
# machine a CPU whose core is busy with work outside this system slows our table-driven AES to a
# third while openssl's AES, which looks nothing up in tables, hardly notices; a median would
# follow whichever CPUs happened to be busy, the best of the rounds is what the machine allows
# each side. A missed limit prints "LIMIT MISSED: ..." and the exit status is then 1.
# Expects BENCH_BIN_DIR (set by tools/bench/run.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin="${BENCH_BIN_DIR:?run through tools/bench/run.sh}/bench_crypto"

# The CPUs this script may run on, one a line ("0-3,6" spelt out), the first eight.
mapfile -t cpus < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
                      awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }' |
                      head -n 8)

# openssl speed prints thousands of bytes per second for the block size asked for.
openssl_bytes() {
  awk '/^[A-Za-z0-9-]+ +[0-9.]+k$/ { v = $NF } END { sub("k", "", v); printf "%.0f", v * 1000 }'
}

# Software SHA-256: every CPU extension masked off (no SHA-NI, no SIMD).
ssl_sha() {
  OPENSSL_ia32cap=0 openssl speed -seconds 1 -bytes 1048576 -evp sha256 2>/dev/null | openssl_bytes
}
sha_label="openssl speed -evp sha256 (OPENSSL_ia32cap=0)"
if [ "$(ssl_sha)" = 0 ]; then
  ssl_sha() { openssl speed -seconds 1 -bytes 1048576 sha256 2>/dev/null | openssl_bytes; }
  sha_label="openssl speed sha256"
fi
# AES without AES-NI (and PCLMULQDQ) masked off, CBC decryption.
ssl_aes() {
  OPENSSL_ia32cap="~0x200000200000000" openssl speed -seconds 1 -bytes 1048576 \
    -evp aes-128-cbc -decrypt 2>/dev/null | openssl_bytes
}
ssl_rsa() {
  openssl speed -seconds 1 rsa1024 2>/dev/null | awk '/^rsa +1024 bits/ { print $(NF - 1) }'
}

# One line a figure and round: "name ours openssl".
samples=$(
  for cpu in "${cpus[@]}"; do
    (
      taskset -pc "$cpu" "$BASHPID" >/dev/null  # this round and all it starts
      ours=$("$bin" "$root/tests/fixtures/crypto/rsa1024") || exit 1
      our() { awk -v k="$1" '$1 == k { print $2 }' <<<"$ours"; }
      echo "sha $(our sha256_bytes_per_s) $(ssl_sha)"
      echo "aes $(our aes128cbc_decrypt_bytes_per_s) $(ssl_aes)"
      echo "rsa $(our rsa1024_sign_per_s) $(ssl_rsa)"
    ) || exit 1
  done
)

best() {  # of the numbers on stdin
  sort -g | tail -n 1
}

missed=0
row() {  # key, name, unit scale, unit, limit
  local o s
  o=$(awk -v k="$1" '$1 == k { print $2 }' <<<"$samples" | best)
  s=$(awk -v k="$1" '$1 == k { print $3 }' <<<"$samples" | best)
  awk -v n="$2" -v o="$o" -v s="$s" -v d="$3" -v u="$4" -v t="$5" 'BEGIN {
    r = s > 0 ? o / s : 0
    printf "%-32s ours %10.1f %-6s openssl %10.1f %-6s ratio %5.2f  limit >= %.1f\n",
           n, o / d, u, s / d, u, r, t
    if (r < t) {
      printf "LIMIT MISSED: %s, ours / openssl %.2f, less than %.1f\n", n, r, t
      exit 1
    }
  }' || missed=1
}

echo "SHA-256 vs $sha_label; AES vs -evp aes-128-cbc -decrypt without AES-NI;" \
  "RSA vs openssl speed rsa1024; best of ${#cpus[@]} rounds, one CPU each"
row sha "SHA-256, 1 MiB buffers" 1e6 "MB/s" 0.5
row aes "AES-128-CBC decrypt, 1 MiB" 1e6 "MB/s" 0.3
row rsa "RSA-1024 CRT sign" 1 "/s" 0.2
exit "$missed"
