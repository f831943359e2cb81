// Throughput of the crypto subsystem: SHA-256 and AES-128-CBC decryption over 1 MiB buffers,
// RSA-1024 CRT signatures per second. Prints one "name value" line per figure so run.sh can set
// them beside openssl's.
//
// Usage: bench_crypto KEY_FOLDER [sha|aes|rsa]   (a folder with private.xml of a 1024-bit key;
// with a figure's name, only that figure)

#include <cstdio>
#include <string>
#include <vector>
#include <wx/init.h>

#include "bench_signing_key.h"
#include "bench_util.h"
#include "crypto/aes.h"
#include "crypto/rsa1024.h"
#include "crypto/sha256.h"

namespace {

const double kSecondsPerFigure = 1.0;

// Runs work repeatedly for about kSecondsPerFigure of CPU time and returns the repetitions per
// CPU second. openssl speed divides by CPU time as well, so time lost to other processes on a
// shared machine counts for neither side.
template <typename Work>
double PerSecond(Work work)
{
    work();  // warm up tables and caches
    long count = 0;
    const double start = bench::ThreadCpuMs();
    double elapsed = 0;
    do {
        work();
        ++count;
        elapsed = bench::ThreadCpuMs() - start;
    } while (elapsed < kSecondsPerFigure * 1000);
    return count * 1000.0 / elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KEY_FOLDER\n", argv[0]);
        return 2;
    }

    const std::string only = argc > 2 ? argv[2] : "";
    const auto wanted = [&](const char* figure) { return only.empty() || only == figure; };

    std::vector<uint8_t> buffer(1 << 20);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 167 + 13);

    volatile uint8_t sink = 0;
    if (wanted("sha")) {
        const double shaPerSecond = PerSecond([&] {
            SHA256 sha;
            sha.Update(buffer.data(), static_cast<int>(buffer.size()));
            uint8_t digest[32];
            sha.Final(digest);
            sink = sink ^ digest[0];
        });
        std::printf("sha256_bytes_per_s %.0f\n", shaPerSecond * buffer.size());
    }

    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {};
    AES aes;
    aes.SetKey(key, 128);
    aes.SetIV(iv);
    if (wanted("aes")) {
        const double aesPerSecond = PerSecond([&] {
            aes.DecryptCBC(buffer.data(), buffer.data(), buffer.size());
        });
        std::printf("aes128cbc_decrypt_bytes_per_s %.0f\n", aesPerSecond * buffer.size());
    }
    if (!wanted("rsa"))
        return 0;

    RSA1024 rsa;
    if (!bench::LoadSigningKey(wxString::FromUTF8(argv[1]), rsa)) {
        std::fprintf(stderr, "cannot load the key in %s\n", argv[1]);
        return 1;
    }
    uint8_t hash[32] = {};
    uint8_t signature[128];
    int failures = 0;
    const double signPerSecond = PerSecond([&] {
        failures += rsa.Sign(hash, signature) != 0;
        hash[0] = signature[5];
    });
    std::printf("rsa1024_sign_per_s %.1f\n", signPerSecond);
    return failures == 0 ? 0 : 1;
}
