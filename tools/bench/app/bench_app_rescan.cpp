// One full re-scan of a busy exchange folder by the main window, as every watcher event does.
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/frmmain.h"
#include "bench_util.h"
#include "bench_wx_app.h"
#include "exchange_folder.h"

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv))
        return 1;

    char pattern[] = "/tmp/tavo-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string far = root + "/DIR_FAR";
    bench_app::MakeExchangeFolder(far, 1000, 1000);
    bench_app::WriteFile(root + "/TAVO_ZEL9.ini", "[Paths]\nDIR_FAR=" + far + "\n");

    const long rssBefore = bench::PeakRssKiB();
    frmMain* main = new frmMain(nullptr, nullptr, wxString::FromUTF8(root + "/TAVO_ZEL9.ini"));
    std::vector<double> times;
    for (int i = 0; i < 25; ++i) {
        const double t0 = bench::NowMs();
        main->ListAcceptanceFiles();
        times.push_back(bench::NowMs() - t0);
    }
    bench::Report("re-scan, 1000 pending + 1000 other files (median of 25)", bench::Median(times),
                  "ms", "<= 200 ms");
    bench::Report("re-scan, slowest of 25", *std::max_element(times.begin(), times.end()), "ms");
    bench::Report("peak memory of this process after the re-scans", bench::PeakRssKiB() / 1024.0,
                  "MiB");
    bench::Report("growth of peak memory from the window and its list",
                  (bench::PeakRssKiB() - rssBefore) / 1024.0, "MiB");

    delete main;
    std::system(("rm -rf '" + root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
