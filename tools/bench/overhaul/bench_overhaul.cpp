// Whole overhauls through the measurement window against the simulated tester:
// - the software's share of one overhaul at the real line speed (five "ER6" polls), measured
//   against the least the overhaul can take: the poll intervals, the reply bytes on the line and
//   the results file written durably with plain system calls (measured in the same run, beside
//   the overhauls, as the disk's flushes cost what the machine's other work lets them);
// - 200 overhauls in a row without pacing: memory, descriptors and threads must stay flat.
// A missed limit is printed as "LIMIT MISSED: ..." and the exit status is then 1.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include "bench_util.h"
#include "bench_wx_app.h"
#include "measurement/endmeasureevent.h"
#include "measurement/frmmeasurement.h"
#include "report/dlgreport.h"
#include "tester_simulator.h"

namespace {

// What the program does beyond the least (eight exchanges, the windows, the checks) may add 2 %.
const double kOverhaulToLeast = 1.02;
// Samples of the durable write's floor taken after each paced overhaul.
const int kFloorWrites = 5;

// The operator: OK in the report dialog, OK in any box.
class Operator : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override { return wxDynamicCast(dialog, dlgReport) ? 0 : wxID_OK; }
    void Exit(wxDialog*) override {}
};

class Parent : public wxFrame {
public:
    Parent() : wxFrame(nullptr, wxID_ANY, "bench")
    {
        Bind(wxEVT_END_MEASURE, [this](wxEndMeasureEvent& e) {
            outcome = e.GetOutcome();
            ended = true;
        });
    }
    bool ended = false;
    int outcome = -99;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bytes of one frame on the line: STX, "FAR" ETB address ETB, body, four CRC digits, ETX.
size_t FrameBytes(const std::string& body)
{
    return 1 + 3 + 1 + 3 + 1 + body.size() + 4 + 1;
}

struct Station {
    std::string root, keys, acc, far;
    unsigned port = 0;
};

// One overhaul from the start to the end event; the time in ms, or -1 when it failed. The
// results file's bytes go to `written`.
double RunOne(const Station& station, wxEventLoopBase& loop, std::string& written)
{
    Parent* parent = new Parent;
    const double t0 = bench::NowMs();
    frmMeasurement* m = new frmMeasurement(parent, wxFileName(wxString::FromUTF8(station.acc)),
                                           static_cast<unsigned char>(station.port), 1);
    m->SetKeyFolder(wxString::FromUTF8(station.keys));
    double elapsed = -1;
    if (m->Init() == 0 && m->StartOverhaul() == 0) {
        m->Show();
        m->StartPolling();
        while (!parent->ended) {
            if (loop.Pending())
                loop.Dispatch();
            else
                wxMilliSleep(1);
            wxTheApp->ProcessPendingEvents();
        }
        if (parent->outcome == END_MEASURE_WRITTEN && wxFileExists(wxString::FromUTF8(station.far)))
            elapsed = bench::NowMs() - t0;
    } else {
        m->Destroy();
    }
    parent->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    bench::ReadFileBytes(station.far.c_str(), written);
    wxRemoveFile(wxString::FromUTF8(station.far));
    return elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::StartWxApp(argc, argv))
        return 1;
    wxLog::SetLogLevel(wxLOG_FatalError);
    Operator hook;
    hook.Register();
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);

    char pattern[] = "/tmp/tavo-bench-XXXXXX";
    Station station;
    station.root = mkdtemp(pattern);
    station.keys = std::string(TAVO_FIXTURES_DIR) + "/crypto/tester";
    const std::string year = std::to_string(wxDateTime::Now().GetYear() % 100);
    station.acc = station.root + "/" + year + "000001.ACC";
    station.far = station.root + "/" + year + "000001.FAR";
    std::string text = Slurp(std::string(TAVO_FIXTURES_DIR) + "/acceptance/light.acc");
    const std::string today = wxDateTime::Now().Format("%d%m%Y").ToStdString();
    for (size_t at; (at = text.find("@TODAY@")) != std::string::npos;)
        text.replace(at, 7, today);
    std::ofstream(station.acc, std::ios::binary) << text;
    wxSetWorkingDirectory(wxString::FromUTF8(station.root));

    testersim::TesterSimulator tester;
    testersim::SharedKeys keys;
    station.port = tester.StartOnFreePort();
    if (!station.port || !testersim::LoadSharedKeys(station.keys, keys)) {
        std::fprintf(stderr, "no simulated tester\n");
        return 1;
    }
    tester.SetKeys(keys);
    tester.SetFinal(testersim::FinalAnswer::Results());

    // At the line's speed: five measuring rounds, then the results. After each overhaul, the
    // floor of its durable write, with the bytes it wrote.
    const int rounds = 5;
    std::string written;
    tester.SetPacing(true);
    tester.SetMeasuringRounds(rounds);
    std::vector<double> times, floorWrites;
    double replyBytes = 0, commandBytes = 0;
    bench::Limits limits;
    int floorFailed = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t before = tester.Frames().size();
        const double ms = RunOne(station, loop, written);
        if (ms < 0) {
            std::fprintf(stderr, "the paced overhaul failed\n");
            return 1;
        }
        times.push_back(ms);
        for (int w = 0; w < kFloorWrites; ++w) {
            const double t0 = bench::NowMs();
            floorFailed += !bench::WriteDurablyBare(station.root + "/floor.tmp", station.far,
                                                    station.root, written);
            floorWrites.push_back(bench::NowMs() - t0);
            std::remove(station.far.c_str());
        }
        replyBytes = commandBytes = 0;
        const std::vector<testersim::ReceivedFrame> frames = tester.Frames();
        for (size_t f = before; f < frames.size(); ++f) {
            commandBytes += frames[f].wire.size();
            if (!frames[f].reply.empty())
                replyBytes += FrameBytes(frames[f].reply);
        }
    }
    const double perByte = 10.0 * 1000.0 / 9600.0;  // 8N1: ten bits a byte
    const double durableFloor = bench::Median(floorWrites);
    const double minimum = (rounds + 1) * 1000.0 + replyBytes * perByte + durableFloor;
    const double measured = bench::Median(times);
    if (floorFailed) {
        std::fprintf(stderr, "the floor's writes failed %d times\n", floorFailed);
        return 1;
    }
    bench::Report("one overhaul at 9600 baud, 5 polls measuring (median of 3)", measured, "ms");
    bench::Report("least: 6 poll intervals + reply bytes + durable write", minimum, "ms");
    bench::Report("  of which reply bytes at 9600 baud", replyBytes * perByte, "ms");
    bench::Report("  of which the durable write (floor, median of 15)", durableFloor, "ms");
    bench::Report("  command bytes (a real line would add)", commandBytes * perByte, "ms");
    limits.RatioAtMost("one overhaul / least", measured, minimum, kOverhaulToLeast);

    // Without pacing or measuring rounds: 200 overhauls in a row.
    tester.SetPacing(false);
    tester.SetMeasuringRounds(0);
    if (RunOne(station, loop, written) < 0) {
        std::fprintf(stderr, "the unpaced overhaul failed\n");
        return 1;
    }
    const long rss = bench::CurrentRssKiB();
    const int fds = bench::OpenDescriptors();
    const int threads = bench::Threads();
    int failed = 0;
    for (int i = 1; i < 200; ++i)
        failed += RunOne(station, loop, written) < 0;
    const double growthMiB = (bench::CurrentRssKiB() - rss) / 1024.0;
    const int fdsLast = bench::OpenDescriptors();
    const int threadsLast = bench::Threads();
    limits.AtMost("200 overhauls: failed", failed, "", 0);
    limits.AtMost("200 overhauls: resident memory growth after the first", growthMiB, "MiB", 2);
    bench::Report("200 overhauls: open descriptors after the first", fds, "");
    limits.AtMost("200 overhauls: open descriptors gained or lost by the last",
                  std::abs(fdsLast - fds), "", 0);
    bench::Report("200 overhauls: threads after the first", threads, "");
    limits.AtMost("200 overhauls: threads gained or lost by the last",
                  std::abs(threadsLast - threads), "", 0);

    tester.Stop();
    hook.Unregister();
    std::system(("rm -rf '" + station.root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
