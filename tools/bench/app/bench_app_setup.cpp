// Showing the settings dialog: every showing probes the 255 port numbers before the dialog is
// filled. Measured on a machine like a station's: about 32 /dev/ttyS* nodes and a few
// ports/COM<n> links to testers, against its peer, the same layout shown bare the same way. Each
// showing is followed by one of the bare layout, and the median of the pairs' ratios is held.
// Needs an X display (run.sh gives Xvfb).
#include <algorithm>
#include <glob.h>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/dlgsetup.h"
#include "app/portprobe.h"
#include "bench_util.h"
#include "bench_wx_app.h"
#include "gui/dlgSetupGUI.h"
#include "tester_simulator.h"

namespace {

constexpr int kStationNodes = 32;
constexpr int kTesters = 3;
constexpr int kRounds = 101;

// Probing the 255 ports and filling the dialog (languages with their flags, the ports found) may
// cost up to four times what showing the bare layout costs, not more.
constexpr double kShownToBare = 4;
const char* const kShownSetFrom =
    "clean 2.53-2.90 in 5 loaded runs; filled four times 4.79-4.90";

// Milliseconds from ShowModal to the dialog's modal loop running (so after it filled itself).
double ShowOnce(wxDialog* dialog)
{
    double filled = 0;
    const double t0 = bench::NowMs();
    wxTheApp->CallAfter([&] {
        filled = bench::NowMs();
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    return filled - t0;
}

int TtySNodes()
{
    glob_t found{};
    const int count = glob("/dev/ttyS*", 0, nullptr, &found) == 0 ? int(found.gl_pathc) : 0;
    globfree(&found);
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv))
        return 1;

    // A few testers on ports/COM<n>; where this machine has fewer /dev/ttyS* nodes than a
    // station, terminals on further ports/COM<n> links stand in for the missing ones.
    const int nodes = TtySNodes();
    const int standIns = std::max(0, kStationNodes - nodes);
    std::vector<std::unique_ptr<testersim::TesterSimulator>> lines;
    for (int i = 0; i < kTesters + standIns; ++i) {
        lines.push_back(std::make_unique<testersim::TesterSimulator>());
        if (!lines.back()->StartOnFreePort()) {
            std::fprintf(stderr, "no free port number beside the benchmark\n");
            return 1;
        }
    }
    std::printf("/dev/ttyS* nodes: %d, terminal links standing in for more: %d, testers: %d\n",
                nodes, standIns, kTesters);

    char pattern[] = "/tmp/tavo-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    dlgSetupClass* setup =
        new dlgSetupClass(nullptr, nullptr, wxString::FromUTF8(root + "/TAVO_ZEL9.ini"));

    dlgSetupGUI* bare = new dlgSetupGUI(nullptr);

    std::vector<double> shown, bareShown, probe, ratios;
    size_t listed = 0;
    for (int i = 0; i < kRounds; ++i) {
        // The times counted end where each dialog's modal loop starts, so the pair is made here
        // rather than timed around the whole showing. The program's dialog always goes first: a
        // dialog shown right after itself shows faster, so pairs in turns either first would
        // set a fast showing against a slow one, one way in half the pairs and the other way in
        // the rest.
        shown.push_back(ShowOnce(setup));
        bareShown.push_back(ShowOnce(bare));
        ratios.push_back(shown.back() / bareShown.back());
        const double p0 = bench::NowMs();
        listed = OpenablePorts().size();
        probe.push_back(bench::NowMs() - p0);
    }
    std::printf("ports listed: %zu\n", listed);
    const std::string rounds = std::to_string(kRounds);
    bench::Report("settings dialog, ShowModal to filled (median of " + rounds + ")",
                  bench::Median(shown), "ms");
    bench::Report("settings dialog, slowest of " + rounds,
                  *std::max_element(shown.begin(), shown.end()), "ms");
    bench::Report("peer: the bare layout, ShowModal to its loop (median of " + rounds + ")",
                  bench::Median(bareShown), "ms");
    bench::Report("the probe of the 255 ports alone (median)", bench::Median(probe), "ms");
    bench::Limits limits;
    limits.AtMost("settings dialog / bare layout, median of " + rounds + " pairs",
                  bench::Median(ratios), "x", kShownToBare, kShownSetFrom);

    bare->Destroy();
    setup->Destroy();
    lines.clear();
    std::system(("rm -rf '" + root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
