// One full re-scan of a busy exchange folder by the main window, as every watcher event does,
// against its floor (listing the folder and reading the pending files' bytes with plain system
// calls) and its peer (the framework's own way: wxDir, then wxFileConfig over a file stream for
// each pending file, reading the three values the list shows). Each re-scan is paired with a run
// of the peer right beside it, in turns either first, and the median of the pairs' ratios is
// held; the floor and the re-scan's own file work are timed in the same turns, for reading.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "app/acceptancelist.h"
#include "app/frmmain.h"
#include "bench_util.h"
#include "bench_wx_app.h"
#include "exchange_folder.h"

namespace {

const int kRuns = 25;

// The peer reads the same values without a list to show them in: the re-scan, list included,
// must still cost no more.
const double kRescanToPeer = 1;
const char* const kRescanSetFrom =
    "clean 0.64-0.67 in 5 loaded runs; rows rewritten 1.82-1.86, files read twice 1.10-1.16";

// A pending file's name: this year's two digits, six characters, ".ACC" in any case.
bool IsPending(const char* name, const std::string& year)
{
    const size_t length = std::strlen(name);
    return length == year.size() + 10 && std::strncmp(name, year.c_str(), year.size()) == 0 &&
           strcasecmp(name + length - 4, ".ACC") == 0;
}

// The floor: what any re-scan must at least do.
size_t ListAndReadBytes(const std::string& dir, const std::string& year)
{
    size_t total = 0;
    std::string bytes;
    DIR* listing = opendir(dir.c_str());
    while (dirent* entry = readdir(listing))
        if (IsPending(entry->d_name, year))
            total += bench::ReadFileBytes((dir + "/" + entry->d_name).c_str(), bytes);
    closedir(listing);
    return total;
}

// The peer: the straightforward way with the framework's own INI reader.
size_t ListAndReadWithFileConfig(const wxString& dir, const wxString& year)
{
    size_t total = 0;
    wxLogNull quiet;
    wxDir listing(dir);
    wxString name;
    for (bool more = listing.GetFirst(&name, year + "*.ACC", wxDIR_FILES); more;
         more = listing.GetNext(&name)) {
        wxFileInputStream stream(dir + "/" + name);
        wxFileConfig config(stream);
        config.SetPath("/DatiLibrettoVeicolo");
        total += config.Read("Fabbrica").length() + config.Read("Targa").length() +
                 config.Read("Telaio").length();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv))
        return 1;

    char pattern[] = "/tmp/tavo-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string far = root + "/DIR_FAR";
    bench_app::MakeExchangeFolder(far, 1000, 1000);
    bench_app::WriteFile(root + "/TAVO_ZEL9.ini", "[Paths]\nDIR_FAR=" + far + "\n");
    const std::string year = bench_app::YearPrefix();

    const long rssBefore = bench::PeakRssKiB();
    frmMain* main = new frmMain(nullptr, nullptr, wxString::FromUTF8(root + "/TAVO_ZEL9.ini"));
    const wxString farPath = wxString::FromUTF8(far);
    const int thisYear = wxDateTime::Now().GetYear();
    size_t sink = 0;
    std::vector<double> times, changedTimes, floorTimes, fileTimes, peerTimes;
    std::vector<double> ratios, changedRatios;
    const auto rescan = [&] { main->ListAcceptanceFiles(); };
    const auto peerWork = [&] {
        sink += ListAndReadWithFileConfig(farPath, wxString::FromUTF8(year));
    };
    for (int i = 0; i < kRuns; ++i) {
        ratios.push_back(bench::PairedRatio(i, rescan, peerWork, &times, &peerTimes));
        // The same when the folder changed: a file arrives, then leaves again, before a re-scan
        // each time, so rows move and are rewritten; the peer reads the folder as it is then.
        const std::string extra =
            far + "/" + year + "Z" + bench_app::Padded(i, 7 - year.size()) + ".ACC";
        bench_app::WriteFile(extra,
                             "[DatiLibrettoVeicolo]\r\nTarga=NEW" + std::to_string(i) + "\r\n");
        changedRatios.push_back(
            bench::PairedRatio(i + 1, rescan, peerWork, &changedTimes, &peerTimes));
        std::remove(extra.c_str());
        changedRatios.push_back(bench::PairedRatio(i, rescan, peerWork, &changedTimes, &peerTimes));

        // For reading only: the floor, and the re-scan's own file work without the list control.
        const double f0 = bench::NowMs();
        sink += ListAndReadBytes(far, year);
        const double f1 = bench::NowMs();
        wxArrayString found;
        FindAcceptanceFiles(farPath, thisYear, found);
        for (const wxString& path : found)
            sink += ReadAcceptanceRow(path).Targa.length();
        floorTimes.push_back(f1 - f0);
        fileTimes.push_back(bench::NowMs() - f1);
    }
    const long peakAfter = bench::PeakRssKiB();
    const double rescanMs = bench::Median(times), changed = bench::Median(changedTimes);
    const double floor = bench::Median(floorTimes), files = bench::Median(fileTimes);
    const double peer = bench::Median(peerTimes);
    const std::string runs = std::to_string(kRuns), twice = std::to_string(2 * kRuns);

    bench::Report("re-scan, 1000 pending + 1000 other files (median of " + runs + ")", rescanMs,
                  "ms");
    bench::Report("re-scan, slowest of " + runs, *std::max_element(times.begin(), times.end()),
                  "ms");
    bench::Report("re-scan after a file arrived or left (median of " + twice + ")", changed, "ms");
    bench::Report("floor: list + read the 1000 files' bytes (median of " + runs + ")", floor, "ms");
    bench::Report("peer: wxDir + wxFileConfig per file, 3 values (median of " +
                      std::to_string(3 * kRuns) + ")",
                  peer, "ms");
    bench::Report("  of which finding and reading the files (median of " + runs + ")", files,
                  "ms");
    bench::Limits limits;
    bench::ReportRatio("re-scan / floor (ratio of the medians, no limit)", rescanMs, floor);
    limits.AtMost("re-scan / peer, median of " + runs + " pairs", bench::Median(ratios), "x",
                  kRescanToPeer, kRescanSetFrom);
    limits.AtMost("re-scan after a change / peer, median of " + twice + " pairs",
                  bench::Median(changedRatios), "x", kRescanToPeer, kRescanSetFrom);
    bench::ReportRatio("re-scan's file work / floor (ratio of the medians, no limit)", files,
                       floor);
    bench::ReportRatio("re-scan's file work / peer (ratio of the medians, no limit)", files, peer);
    bench::Report("peak memory of this process after the re-scans", peakAfter / 1024.0, "MiB");
    bench::Report("growth of peak memory from the window and its list",
                  (peakAfter - rssBefore) / 1024.0, "MiB");
    if (sink == 0)
        std::fprintf(stderr, "the floor and the peer read nothing\n");

    delete main;
    std::system(("rm -rf '" + root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
