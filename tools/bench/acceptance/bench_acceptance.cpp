// Validating acceptance files as the main window does at Execute: construct (which loads),
// then Validate. A typical heavy-bus file, 10,000 distinct files on disk. Against its floor
// (reading the file's bytes with plain system calls) and two peers on the same file: the load
// alone against the framework's wxTextFile reading the lines, and the load with the validation
// against the framework's wxFileConfig over a file stream. Each file goes through all of them
// one right after the other, in turns the program first and the peers first, and the medians of
// the per-file ratios are held, so a change of the machine's load falls on both sides of every
// ratio. Resident memory must not grow with the number of files validated.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/wfstream.h>

#include "acceptance/ACCManager.h"
#include "bench_util.h"

namespace {

const int kFiles = 10000;

// The load reads the lines as wxTextFile does, decoding them first; the validation then parses
// the file as wxFileConfig does and checks every line of it. Each limit lies above the spread of
// clean runs on a loaded machine and well below what it must catch: the file read twice at load,
// the file validated twice.
const double kLoadToPeer = 1.1;
const char* const kLoadSetFrom = "clean 0.89-0.93 in 5 loaded runs; read twice 1.55-1.68";
const double kValidateToPeer = 1.25;
const char* const kValidateSetFrom = "clean 1.09-1.11 in 5 loaded runs; validated twice 1.92-1.94";
// Memory that 9,000 more files may add: about 110 bytes a file, so a leak of even one small
// string a file shows. The allocator's own share, with the peers' allocations between the
// validations, is some 200 KiB, the same in every run.
const double kGrowthKiB = 1024;
const char* const kGrowthSetFrom =
    "clean 208 KiB in each of 5 loaded runs; 1 KiB leaked a file 9.4 MiB";

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;

    std::string bus = ReadAll(TAVO_BUS_TEMPLATE);
    if (bus.empty()) {
        std::fprintf(stderr, "no template %s\n", TAVO_BUS_TEMPLATE);
        return 1;
    }
    Replace(bus, "@TODAY@", wxDateTime::Today().Format("%d%m%Y").ToStdString());
    Replace(bus, "\n", "\r\n");

    std::string pattern = (wxFileName::GetTempDir() + "/tavo-bench-XXXXXX").ToStdString();
    if (!mkdtemp(pattern.data()))
        return 1;
    const wxString dir = wxString::FromUTF8(pattern.c_str());
    std::vector<wxString> paths;
    for (int i = 0; i < kFiles; ++i) {
        std::string text = bus;
        char plate[16];
        std::snprintf(plate, sizeof plate, "GH%05dJK", i);
        Replace(text, "Targa=GH789JK", std::string("Targa=") + plate);
        const wxString path = wxString::Format("%s/%02d%06d.ACC", dir, 26, i);
        std::ofstream(path.fn_str(), std::ios::binary) << text;
        paths.push_back(path);
    }

    std::vector<double> times, loadTimes, floorTimes, peerTimes, linePeerTimes;
    std::vector<double> loadRatios, validateRatios;
    // Room for every figure beforehand, its pages touched: a growing vector would count as the
    // validation's growth.
    for (std::vector<double>* v : {&times, &loadTimes, &floorTimes, &peerTimes, &linePeerTimes,
                                   &loadRatios, &validateRatios}) {
        v->resize(kFiles);
        v->clear();
    }
    long rssAfter1000 = 0;
    int invalid = 0;
    wxString firstError;
    double wall = 0, cpu = 0;
    size_t sink = 0;
    std::string bytes;
    for (int i = 0; i < kFiles; ++i) {
        double load = 0, validated = 0, peer = 0, linePeer = 0;
        const auto ours = [&] {
            const double cpuStart = bench::ThreadCpuMs();
            const double start = bench::NowMs();
            ACCManager manager(paths[i]);
            load = bench::NowMs() - start;
            wxString error;
            if (!manager.m_loaded || !manager.Validate(error)) {
                if (!invalid++)
                    firstError = manager.m_lastError;
            }
            validated = bench::NowMs() - start;
            cpu += bench::ThreadCpuMs() - cpuStart;
        };
        const auto peers = [&] {
            wxLogNull quiet;
            double start = bench::NowMs();
            {
                wxTextFile lines;
                lines.Open(paths[i]);
                sink += lines.GetLineCount();
            }
            linePeer = bench::NowMs() - start;
            start = bench::NowMs();
            {
                wxFileInputStream stream(paths[i]);
                wxFileConfig config(stream);
                sink += config.GetNumberOfGroups();
            }
            peer = bench::NowMs() - start;
        };
        if (i % 2 == 0) {
            ours();
            peers();
        } else {
            peers();
            ours();
        }
        const double start = bench::NowMs();
        sink += bench::ReadFileBytes(paths[i].fn_str(), bytes);
        floorTimes.push_back(bench::NowMs() - start);
        times.push_back(validated);
        loadTimes.push_back(load);
        peerTimes.push_back(peer);
        linePeerTimes.push_back(linePeer);
        loadRatios.push_back(linePeer > 0 ? load / linePeer : HUGE_VAL);
        validateRatios.push_back(peer > 0 ? validated / peer : HUGE_VAL);
        wall += validated;
        // Taken after the floor and the peers as well, as at the end, so only the validation's
        // own growth tells.
        if (i == 999)
            rssAfter1000 = bench::CurrentRssKiB();
    }
    const long rssAfterAll = bench::CurrentRssKiB();

    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);

    if (invalid) {
        std::fprintf(stderr, "%d files failed validation: %s\n", invalid,
                     static_cast<const char*>(firstError.utf8_str()));
        return 1;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    bench::Report("heavy-bus file, load + Validate: median per file", bench::Median(times), "ms");
    bench::Report("  95th percentile per file", sorted[sorted.size() * 95 / 100], "ms");
    bench::Report("  mean per file (wall)", wall / kFiles, "ms");
    bench::Report("  mean per file (CPU)", cpu / kFiles, "ms");
    bench::Report("  of which the load (constructor), median per file", bench::Median(loadTimes),
                  "ms");
    const double floor = bench::Median(floorTimes);
    bench::Report("floor: read the file's bytes, median per file", floor, "ms");
    bench::Report("peer: wxTextFile reading the lines, median per file",
                  bench::Median(linePeerTimes), "ms");
    bench::Report("peer: wxFileConfig over a file stream, median per file",
                  bench::Median(peerTimes), "ms");
    bench::ReportRatio("load + Validate / floor", bench::Median(times), floor);
    bench::Limits limits;
    limits.AtMost("load / wxTextFile, median of the per-file ratios", bench::Median(loadRatios),
                  "x", kLoadToPeer, kLoadSetFrom);
    limits.AtMost("load + Validate / wxFileConfig, median of the per-file ratios",
                  bench::Median(validateRatios), "x", kValidateToPeer, kValidateSetFrom);
    if (sink == 0)
        std::fprintf(stderr, "the floor and the peer read nothing\n");
    bench::Report("resident memory after 1,000 files", rssAfter1000 / 1024.0, "MiB");
    bench::Report("resident memory after 10,000 files", rssAfterAll / 1024.0, "MiB");
    limits.AtMost("resident memory growth from 1,000 to 10,000 files",
                  double(rssAfterAll - rssAfter1000), "KiB", kGrowthKiB, kGrowthSetFrom);
    bench::Report("peak resident memory", bench::PeakRssKiB() / 1024.0, "MiB");
    return limits.ExitStatus();
}
