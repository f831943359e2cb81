// Building and signing one second-generation results file, the key file read every time as the
// program does, against its floor: the signature alone (the digest of the same signed bytes and
// one RSA-1024 signature with the key already loaded, by the program's own routines), which is
// most of the work. Each results file is paired with a signature right beside it, in turns
// either first, and the median of the pairs' ratios is held. Beside it, one run of
// `openssl dgst -sha256 -sign` over the same bytes (a whole process: start-up, key parsing,
// hashing, signing), the way a station could sign by hand.
//
// Usage: bench_measurement_secondgen [KEY_FOLDER]   (private.xml and key.pem of one key)

#include <cstdio>
#include <spawn.h>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/textfile.h>

#include "bench_signing_key.h"
#include "bench_util.h"
#include "crypto/rsa1024.h"
#include "crypto/sha256.h"
#include "measurement/overhaul.h"
#include "platform/codepage.h"
#include "support/sample_records.h"

namespace {

const int kRounds = 300;
const int kOpensslRounds = 30;

// Reading the key, building the lines and encoding the signature may together cost as much again
// as the signature itself, not more.
const double kSignedToSignature = 2.0;
const char* const kSignedSetFrom = "clean 1.25-1.34 in 5 loaded runs; signed twice 2.45-2.48";

// Runs the program with the arguments, output to /dev/null, without a shell in between.
bool Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    const wxString keyFolder = argc > 1 ? wxString(argv[1]) : wxString(TAVO_TEST_KEY_DIR);
    const samples::Overhaul o;
    const wxString note = wxString::FromUTF8("Altezza e tipo inseriti a mano: 5 €");

    wxTextFile buffer;
    const auto build = [&] {
        buffer.Clear();
        return overhaul::AppendSecondGenerationLines(buffer, o.vehicle, o.device, o.results, note,
                                                     keyFolder);
    };
    // One round first: it warms the caches and gives the bytes the signature covers.
    const int built = build();
    if (built != overhaul::SIGN_OK) {
        std::fprintf(stderr, "signing failed with %d (key folder %s)\n", built,
                     static_cast<const char*>(keyFolder.utf8_str()));
        return 1;
    }
    std::string signedBytes;
    for (size_t i = 0; i + 1 < buffer.GetLineCount(); ++i)
        signedBytes += platform::ToAnsi(buffer.GetLine(i) + "\r\n");

    RSA1024 rsa;
    if (!bench::LoadSigningKey(keyFolder, rsa)) {
        std::fprintf(stderr, "cannot load the key in %s\n",
                     static_cast<const char*>(keyFolder.utf8_str()));
        return 1;
    }
    int failures = 0, floorFailures = 0;
    std::vector<double> ourTimes, signatureTimes;
    const std::vector<double> ratios = bench::PairedRatios(
        kRounds, [&] { failures += build() != overhaul::SIGN_OK; },
        [&] {
            SHA256 sha;
            sha.Update(reinterpret_cast<const uint8_t*>(signedBytes.data()),
                       static_cast<int>(signedBytes.size()));
            uint8_t digest[RSA1024::kHashSize], signature[RSA1024::kBlockSize];
            sha.Final(digest);
            floorFailures += rsa.Sign(digest, signature) != RSA1024::kOk;
        },
        &ourTimes, &signatureTimes);
    const double ourMedian = bench::Median(ourTimes);
    if (failures || floorFailures) {
        std::fprintf(stderr, "signing failed %d times, the floor's signature %d times\n", failures,
                     floorFailures);
        return 1;
    }

    bench::Limits limits;
    bench::Report("second-generation results file built and signed, key read (median of 300)",
                  ourMedian, "ms");
    bench::Report("floor: digest + one signature, key loaded (median of 300)",
                  bench::Median(signatureTimes), "ms");
    limits.AtMost("built and signed / floor, median of 300 pairs", bench::Median(ratios), "x",
                  kSignedToSignature, kSignedSetFrom);

    // The bytes the signature covers, for openssl.
    const wxString dataPath = wxFileName::CreateTempFileName("tavo-bench");
    if (FILE* out = std::fopen(dataPath.utf8_str(), "wb")) {
        std::fwrite(signedBytes.data(), 1, signedBytes.size(), out);
        std::fclose(out);
    }
    const std::vector<std::string> command = {"openssl", "dgst", "-sha256", "-sign",
                                              (keyFolder + "/key.pem").utf8_string(), "-out",
                                              "/dev/null", dataPath.utf8_string()};
    std::vector<double> openssl;
    for (int round = 0; round < kOpensslRounds; ++round) {
        const double start = bench::NowMs();
        const bool ran = Run(command);
        const double elapsed = bench::NowMs() - start;
        if (!ran) {
            openssl.clear();
            break;
        }
        openssl.push_back(elapsed);
    }
    wxRemoveFile(dataPath);

    if (openssl.empty()) {
        std::printf("openssl dgst -sha256 -sign could not run: no ratio\n");
        return limits.ExitStatus();
    }
    const double sslMedian = bench::Median(openssl);
    bench::Report("openssl dgst -sha256 -sign, same bytes, one process run (median)", sslMedian,
                  "ms");
    bench::Report("ratio ours / openssl process run", ourMedian / sslMedian, "");
    return limits.ExitStatus();
}
