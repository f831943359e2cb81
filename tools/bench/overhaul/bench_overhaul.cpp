// Whole overhauls through the measurement window against the simulated tester:
// - the software's share of one overhaul at the real line speed (five "ER6" polls), measured
//   against the least the exchange can take: the poll intervals plus the reply bytes on the line;
// - 200 overhauls in a row without pacing: memory, descriptors and threads must stay flat.
// A missed limit is printed as "LIMIT MISSED: ..." and the exit status is then 1.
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

// One overhaul from the start to the end event; the time in ms, or -1 when it failed.
double RunOne(const Station& station, wxEventLoopBase& loop)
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

    // At the line's speed: five measuring rounds, then the results.
    const int rounds = 5;
    tester.SetPacing(true);
    tester.SetMeasuringRounds(rounds);
    std::vector<double> times;
    double replyBytes = 0, commandBytes = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t before = tester.Frames().size();
        const double ms = RunOne(station, loop);
        if (ms < 0) {
            std::fprintf(stderr, "the paced overhaul failed\n");
            return 1;
        }
        times.push_back(ms);
        replyBytes = commandBytes = 0;
        const std::vector<testersim::ReceivedFrame> frames = tester.Frames();
        for (size_t f = before; f < frames.size(); ++f) {
            commandBytes += frames[f].wire.size();
            if (!frames[f].reply.empty())
                replyBytes += FrameBytes(frames[f].reply);
        }
    }
    const double perByte = 10.0 * 1000.0 / 9600.0;  // 8N1: ten bits a byte
    const double minimum = (rounds + 1) * 1000.0 + replyBytes * perByte;
    const double measured = bench::Median(times);
    bench::Report("one overhaul at 9600 baud, 5 polls measuring (median of 3)", measured, "ms");
    bench::Report("least it can take: 6 poll intervals + reply bytes on the line", minimum, "ms");
    bench::Report("  of which reply bytes at 9600 baud", replyBytes * perByte, "ms");
    bench::Report("  command bytes (a real line would add)", commandBytes * perByte, "ms");
    bench::Report("ratio measured / least", measured / minimum, "", "<= 1.02");
    bench::Limits limits;
    limits.Check(measured / minimum <= 1.02, "one overhaul takes more than 1.02 times the least");

    // Without pacing or measuring rounds: 200 overhauls in a row.
    tester.SetPacing(false);
    tester.SetMeasuringRounds(0);
    if (RunOne(station, loop) < 0) {
        std::fprintf(stderr, "the unpaced overhaul failed\n");
        return 1;
    }
    const long rss = bench::CurrentRssKiB();
    const int fds = bench::OpenDescriptors();
    const int threads = bench::Threads();
    int failed = 0;
    for (int i = 1; i < 200; ++i)
        failed += RunOne(station, loop) < 0;
    const double growthMiB = (bench::CurrentRssKiB() - rss) / 1024.0;
    const int fdsLast = bench::OpenDescriptors();
    const int threadsLast = bench::Threads();
    bench::Report("200 overhauls: failed", failed, "", "0");
    bench::Report("200 overhauls: resident memory growth after the first", growthMiB, "MiB",
                  "< 2 MiB");
    bench::Report("200 overhauls: open descriptors, first / last", fds, "");
    bench::Report("", fdsLast, "", "equal");
    bench::Report("200 overhauls: threads, first / last", threads, "");
    bench::Report("", threadsLast, "", "equal");
    limits.Check(failed == 0, "overhauls failed in the run of 200");
    limits.Check(growthMiB < 2, "resident memory grew by 2 MiB or more over 200 overhauls");
    limits.Check(fdsLast == fds, "open descriptors changed over 200 overhauls");
    limits.Check(threadsLast == threads, "threads changed over 200 overhauls");

    tester.Stop();
    hook.Unregister();
    std::system(("rm -rf '" + station.root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
