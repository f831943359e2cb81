// Drawing the printed overhaul report into a 2100 x 2970 memory bitmap (one unit a pixel): the
// whole page as Print draws it, median of repeated runs. Needs an X display (run.sh gives Xvfb).
#include <algorithm>
#include <cstdio>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>

#include "bench_util.h"
#include "bench_wx_app.h"
#include "report/printout.h"
#include "support/sample_records.h"

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv)) {
        std::fprintf(stderr, "cannot start the wx application (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();

    samples::Overhaul o;
    o.results.AnabDx.Orizz = "#R";
    o.results.AbbSx = samples::Beam("N", "#I", 'I', 9000);

    wxBitmap bitmap(2100, 2970, 24);
    std::vector<double> times;
    const int runs = 30;
    for (int i = 0; i < runs + 3; ++i) {
        Printout printout("Overhaul report", &o.device, &o.results);
        const double start = bench::NowMs();
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            printout.DrawPage(dc);
        }
        const double elapsed = bench::NowMs() - start;
        if (i >= 3)  // the first runs load fonts and warm the caches
            times.push_back(elapsed);
    }
    bench::Report("report page drawn into a 2100 x 2970 memory bitmap (median of 30)",
                  bench::Median(times), "ms");
    bench::Report("  slowest run", *std::max_element(times.begin(), times.end()), "ms");

    wxEntryCleanup();
    return 0;
}
