// Building and signing one second-generation results file, the key file read every time as the
// program does, beside one run of `openssl dgst -sha256 -sign` over the same signed bytes (a
// whole process: start-up, key parsing, hashing, signing), the way a station could sign by hand.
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

#include "bench_util.h"
#include "measurement/overhaul.h"
#include "platform/codepage.h"
#include "support/sample_records.h"

namespace {

const int kRounds = 300;
const int kOpensslRounds = 30;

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

    std::vector<double> ours;
    wxTextFile buffer;
    for (int round = 0; round <= kRounds; ++round) {
        buffer.Clear();
        const double start = bench::NowMs();
        const int result = overhaul::AppendSecondGenerationLines(buffer, o.vehicle, o.device,
                                                                 o.results, note, keyFolder);
        const double elapsed = bench::NowMs() - start;
        if (result != overhaul::SIGN_OK) {
            std::fprintf(stderr, "signing failed with %d (key folder %s)\n", result,
                         static_cast<const char*>(keyFolder.utf8_str()));
            return 1;
        }
        if (round > 0)  // the first round warms caches
            ours.push_back(elapsed);
    }

    // The bytes the signature covers, for openssl.
    std::string signedBytes;
    for (size_t i = 0; i + 1 < buffer.GetLineCount(); ++i)
        signedBytes += platform::ToAnsi(buffer.GetLine(i) + "\r\n");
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

    const double ourMedian = bench::Median(ours);
    bench::Report("second-generation results file built and signed, key read (median)", ourMedian,
                  "ms", "<= 3 ms " + std::string(ourMedian <= 3 ? "met" : "MISSED"));
    if (openssl.empty()) {
        std::printf("openssl dgst -sha256 -sign could not run: no ratio\n");
        return 0;
    }
    const double sslMedian = bench::Median(openssl);
    bench::Report("openssl dgst -sha256 -sign, same bytes, one process run (median)", sslMedian,
                  "ms");
    bench::Report("ratio ours / openssl process run", ourMedian / sslMedian, "");
    return 0;
}
