// A burst of 1000 acceptance files written into a watched exchange folder that holds 1000: the
// time from the last file written until the list is settled (it shows the 2000 and no listing is
// due), against its floor, measured in the same run in turns: the program's own main window,
// unwatched, given the pause before a listing and one listing of the final folder once the burst
// is written, which adds the 1000 rows at once. The watched window's pause starts at the burst's
// first file, while the rest is still being written, so less of it is left after the last file
// and the burst settles faster than its floor; the limit catches a listing for each event.
// Needs an X display (run.sh gives Xvfb).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include "app/frmmain.h"
#include "bench_util.h"
#include "bench_wx_app.h"
#include "exchange_folder.h"

namespace {

constexpr int kPending = 1000;
constexpr int kBurst = 1000;
// Eleven turns: with seven, the median of one run's turn ratios reached 1.81 under load.
constexpr int kTurns = 11;
constexpr int kPauseMs = 100;  // the main window's pause before a listing

// The burst may take at most twice its floor. Set from clean runs with ./test.sh beside them as
// load, and from one listing for each event, which it must catch; both printed with the limit.
constexpr double kBurstToFloor = 2;
const char* const kLimitSetFrom =
    "clean 0.84-0.91 in 5 loaded runs; one listing per event 324 (1019 listings, not settled)";

// A burst that has not settled after this many floors is not waited for further.
constexpr double kGiveUpFloors = 10;

class Main : public frmMain {
public:
    using frmMain::frmMain;
    int Listings() const { return m_listingsMade; }
    bool ListingPending() const { return m_listingDue || m_relisting; }
    long Rows() const { return m_listOverhauls->GetItemCount(); }
};

std::string BurstName(int i)
{
    const std::string year = bench_app::YearPrefix();
    return year + "B" + bench_app::Padded(i, 7 - static_cast<int>(year.size())) + ".ACC";
}

// The burst as station software writes it: each file created, written and closed, one after the
// other as fast as the disk takes them. Returns when the last one is closed.
double WriteBurst(const std::string& far)
{
    for (int i = 0; i < kBurst; ++i) {
        const std::string n = std::to_string(i);
        const std::string text =
            "[IdentificazioneProtocollo]\r\nVersione=100\r\nData=02111999\r\n"
            "[DatiLibrettoVeicolo]\r\nTarga=BU" +
            n + "RS\r\nTelaio=ZFA9990000" + n + "\r\nFabbrica=LANCIA\r\nTipo=Y\r\n";
        const int fd = ::open((far + "/" + BurstName(i)).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
            std::fprintf(stderr, "cannot write the burst into %s\n", far.c_str());
        if (fd >= 0)
            ::close(fd);
    }
    return bench::NowMs();
}

// A station folder of its own for one turn: the settings file and the 1000 pending files.
std::string MakeStation(const std::string& root, int turn, const char* what)
{
    const std::string dir = root + "/" + what + std::to_string(turn);
    mkdir(dir.c_str(), 0755);
    bench_app::MakeExchangeFolder(dir + "/DIR_FAR", kPending, 0);
    bench_app::WriteFile(dir + "/TAVO_ZEL9.ini", "[Paths]\nDIR_FAR=" + dir + "/DIR_FAR\n");
    return dir;
}

// The floor: once the burst is in the folder, the pause and one listing.
double Floor(const std::string& station)
{
    Main main(nullptr, nullptr, wxString::FromUTF8(station + "/TAVO_ZEL9.ini"));
    WriteBurst(station + "/DIR_FAR");
    const double t0 = bench::NowMs();
    wxMilliSleep(kPauseMs);
    main.ListAcceptanceFiles();
    const double took = bench::NowMs() - t0;
    if (main.Rows() != kPending + kBurst)
        std::fprintf(stderr, "the floor listed %ld rows\n", main.Rows());
    return took;
}

struct Burst {
    double settledMs = 0;  // from the last file written
    int listings = 0;
    bool settled = false;
};

// The watched window while another thread writes the burst; waits until the list is settled,
// or until giveUpMs after the last file.
Burst WatchBurst(const std::string& station, double giveUpMs)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    Main main(nullptr, nullptr, wxString::FromUTF8(station + "/TAVO_ZEL9.ini"));
    main.CreateWatcherIfNecessary();
    const int before = main.Listings();

    std::atomic<double> lastWritten{0};
    std::atomic<bool> written{false};
    std::thread writer([&] {
        lastWritten = WriteBurst(station + "/DIR_FAR");
        written = true;
    });

    Burst burst;
    double lastListing = 0, quietSince = 0;
    int seen = before;
    for (;;) {
        loop.DispatchTimeout(2);
        const double now = bench::NowMs();
        if (main.Listings() != seen) {
            seen = main.Listings();
            lastListing = now;
        }
        const bool settled = written && !loop.Pending() && !main.ListingPending() &&
                             main.Rows() == kPending + kBurst;
        if (!settled) {
            quietSince = 0;
        } else if (quietSince == 0) {
            quietSince = now;
        } else if (now - quietSince > 300) {  // nothing came late
            burst.settled = true;
            break;
        }
        if (written && now - lastWritten > giveUpMs)
            break;
    }
    writer.join();
    burst.listings = main.Listings() - before;
    burst.settledMs = burst.settled ? lastListing - lastWritten : bench::NowMs() - lastWritten;
    return burst;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv))
        return 1;
    char pattern[] = "/tmp/tavo-bench-burst-XXXXXX";
    const std::string root = mkdtemp(pattern);

    // In turns: the floor, then the burst, each on a fresh folder; the ratio is taken within each
    // turn, so a slow stretch of the machine falls on both sides of it.
    std::vector<double> floors, bursts, ratios, listings;
    bool allSettled = true;
    for (int turn = 0; turn < kTurns && allSettled; ++turn) {
        const double floor = Floor(MakeStation(root, turn, "floor"));
        const Burst burst = WatchBurst(MakeStation(root, turn, "burst"), kGiveUpFloors * floor);
        floors.push_back(floor);
        bursts.push_back(burst.settledMs);
        ratios.push_back(burst.settledMs / floor);
        listings.push_back(burst.listings);
        allSettled = burst.settled;
        std::system(("rm -rf '" + root + "'/*").c_str());
    }

    bench::Report("burst of 1000 into 1000: last file written to list settled (median)",
                  bench::Median(bursts), "ms");
    bench::Report("  slowest turn", *std::max_element(bursts.begin(), bursts.end()), "ms");
    bench::Report("  listings per burst (median)", bench::Median(listings), "");
    bench::Report("floor: pause + one listing of the 2000 (median)", bench::Median(floors), "ms");
    bench::Report("  highest ratio of a turn", *std::max_element(ratios.begin(), ratios.end()),
                  "x");
    bench::Limits limits;
    if (!allSettled)
        std::printf("the list had not settled %g floors after the last file\n", kGiveUpFloors);
    limits.AtMost("burst settled / floor (median of the turns' ratios)", bench::Median(ratios), "x",
                  kBurstToFloor, kLimitSetFrom);
    limits.Check(allSettled, "the burst's list settled");

    std::system(("rm -rf '" + root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
