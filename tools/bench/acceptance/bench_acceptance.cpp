// Validating acceptance files as the main window does at Execute: construct (which loads),
// then Validate. A typical heavy-bus file, 10,000 distinct files on disk. Against its floor
// (reading the file's bytes with plain system calls) and its peer (parsing the same file with
// the framework's wxFileConfig over a file stream), taken in turns a thousand files at a time so
// a change of the machine's load falls on all three. Resident memory must not grow with the
// number of files validated.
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
#include <wx/wfstream.h>

#include "acceptance/ACCManager.h"
#include "bench_util.h"

namespace {

const int kFiles = 10000;
const int kBlock = 1000;  // files of one turn

// The peer is the framework's plain INI reading; the validation reads the same file and then
// checks every line of it, within half as much again.
const double kValidateToPeer = 1.5;
// Memory that 9,000 more files may add: less than 30 bytes a file, so a leak of even one small
// string a file shows; the allocator's own rounding stays well below it.
const double kGrowthKiB = 256;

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

    std::vector<double> times, floorTimes, peerTimes;
    times.reserve(kFiles);
    floorTimes.reserve(kFiles);
    peerTimes.reserve(kFiles);
    long rssAfter1000 = 0;
    int invalid = 0;
    wxString firstError;
    double wall = 0, cpu = 0;
    size_t sink = 0;
    std::string bytes;
    for (int first = 0; first < kFiles; first += kBlock) {
        const double cpuStart = bench::ThreadCpuMs();
        const double wallStart = bench::NowMs();
        for (int i = first; i < first + kBlock; ++i) {
            const double start = bench::NowMs();
            {
                ACCManager manager(paths[i]);
                wxString error;
                if (!manager.m_loaded || !manager.Validate(error)) {
                    if (!invalid++)
                        firstError = manager.m_lastError;
                }
            }
            times.push_back(bench::NowMs() - start);
        }
        wall += bench::NowMs() - wallStart;
        cpu += bench::ThreadCpuMs() - cpuStart;

        for (int i = first; i < first + kBlock; ++i) {
            const double start = bench::NowMs();
            sink += bench::ReadFileBytes(paths[i].fn_str(), bytes);
            floorTimes.push_back(bench::NowMs() - start);
        }
        wxLogNull quiet;
        for (int i = first; i < first + kBlock; ++i) {
            const double start = bench::NowMs();
            {
                wxFileInputStream stream(paths[i]);
                wxFileConfig config(stream);
                sink += config.GetNumberOfGroups();
            }
            peerTimes.push_back(bench::NowMs() - start);
        }
        // Taken after the floor and the peer as well, as at the end, so only the validation's
        // own growth tells.
        if (first == 0)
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
    const double floor = bench::Median(floorTimes), peer = bench::Median(peerTimes);
    bench::Report("floor: read the file's bytes, median per file", floor, "ms");
    bench::Report("peer: wxFileConfig over a file stream, median per file", peer, "ms");
    bench::ReportRatio("load + Validate / floor", bench::Median(times), floor);
    bench::Limits limits;
    limits.RatioAtMost("load + Validate / peer", bench::Median(times), peer, kValidateToPeer);
    if (sink == 0)
        std::fprintf(stderr, "the floor and the peer read nothing\n");
    bench::Report("resident memory after 1,000 files", rssAfter1000 / 1024.0, "MiB");
    bench::Report("resident memory after 10,000 files", rssAfterAll / 1024.0, "MiB");
    limits.AtMost("resident memory growth from 1,000 to 10,000 files",
                  double(rssAfterAll - rssAfter1000), "KiB", kGrowthKiB);
    bench::Report("peak resident memory", bench::PeakRssKiB() / 1024.0, "MiB");
    return limits.ExitStatus();
}
