#!/usr/bin/env bash
# Our crypto throughput beside openssl's on this machine, with the ratio to each target.
# Expects BENCH_BIN_DIR (set by tools/bench/run.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bin="${BENCH_BIN_DIR:?run through tools/bench/run.sh}/bench_crypto"

ours=$("$bin" "$root/tests/fixtures/crypto/rsa1024")
our() { awk -v k="$1" '$1 == k { print $2 }' <<<"$ours"; }

# openssl speed prints thousands of bytes per second for the block size asked for.
openssl_bytes() {
  awk '/^[A-Za-z0-9-]+ +[0-9.]+k$/ { v = $NF } END { sub("k", "", v); printf "%.0f", v * 1000 }'
}

# Software SHA-256: every CPU extension masked off (no SHA-NI, no SIMD).
ssl_sha=$(OPENSSL_ia32cap=0 openssl speed -seconds 1 -bytes 1048576 -evp sha256 2>/dev/null | openssl_bytes)
sha_label="openssl speed -evp sha256 (OPENSSL_ia32cap=0)"
if [ -z "$ssl_sha" ] || [ "$ssl_sha" = 0 ]; then
  ssl_sha=$(openssl speed -seconds 1 -bytes 1048576 sha256 2>/dev/null | openssl_bytes)
  sha_label="openssl speed sha256"
fi
# AES without AES-NI (and PCLMULQDQ) masked off, CBC decryption.
ssl_aes=$(OPENSSL_ia32cap="~0x200000200000000" openssl speed -seconds 1 -bytes 1048576 \
            -evp aes-128-cbc -decrypt 2>/dev/null | openssl_bytes)
ssl_rsa=$(openssl speed -seconds 1 rsa1024 2>/dev/null |
            awk '/^rsa +1024 bits/ { print $(NF - 1) }')

row() {  # name, ours, openssl, unit scale, unit, target
  awk -v n="$1" -v o="$2" -v s="$3" -v d="$4" -v u="$5" -v t="$6" 'BEGIN {
    r = o / s
    printf "%-32s ours %10.1f %-6s openssl %10.1f %-6s ratio %5.2f  target >= %.1f  %s\n",
           n, o / d, u, s / d, u, r, t, (r >= t ? "met" : "MISSED")
  }'
}

echo "SHA-256 vs $sha_label; AES vs -evp aes-128-cbc -decrypt without AES-NI; RSA vs openssl speed rsa1024"
row "SHA-256, 1 MiB buffers" "$(our sha256_bytes_per_s)" "$ssl_sha" 1e6 "MB/s" 0.5
row "AES-128-CBC decrypt, 1 MiB" "$(our aes128cbc_decrypt_bytes_per_s)" "$ssl_aes" 1e6 "MB/s" 0.3
row "RSA-1024 CRT sign" "$(our rsa1024_sign_per_s)" "$ssl_rsa" 1 "/s" 0.2
