// Whole overhauls through the measurement window against the simulated tester:
// - one overhaul at the real line speed (five "ER6" polls) against its peer, run right after it:
//   the overhaul as the tester's protocol fixes it, played on a second simulated tester at the
//   same speed with plain system calls and frames of its own ("ID", "ST" with the vehicle's
//   record, then an "FN" a second after each answer until the tester no longer answers "ER6"),
//   and the same results file written durably with plain system calls; the median of the pairs'
//   ratios is held. Beside it, for reading only, the least an overhaul can take as computed from
//   the protocol's poll interval, the reply bytes on the line and the durable write (an
//   allowance, not a measurement);
// - many overhauls in a row without pacing and with short poll intervals: memory in use,
//   descriptors and threads must stay flat after the first ones.
// A missed limit is printed as "LIMIT MISSED: ..." and the exit status is then 1.
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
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

// What the tester's protocol fixes, kept here rather than read from the program, so that a
// longer poll interval or an exchange of the program's own shows against the peer: the tester is
// asked "FN" one second after its previous answer, and "ER6" there means it is still measuring.
const int kTesterPollMs = 1000;
const char kStillMeasuring[] = "\x17" "ER6";
const char kTesterAddress[] = "001";

// What the program does beyond its peer (the windows, the checks, the signature, a thread taking
// the replies) is small beside the poll intervals and the line's speed; under load the windows
// take longer.
const double kOverhaulToPeer = 1.1;
const char* const kOverhaulSetFrom =
    "clean 1.00-1.02 in 5 loaded runs; 250 ms more a poll 1.24-1.25";
const int kPacedOverhauls = 3;
// Overhauls in a row, and after how many the memory in use is taken as settled.
const int kInARow = 600;
const int kSettled = 100;
// Memory in use that the overhauls after the settled ones may add in all: far less than a
// kilobyte an overhaul.
const double kHeapGrowthKiB = 64;
const char* const kHeapSetFrom = "clean 0-4.9 KiB in 5 loaded runs; 1 KiB leaked each 507-511 KiB";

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

// CRC-16/CCITT-FALSE over the bytes, as the tester checks it: polynomial 0x1021, start 0xFFFF.
unsigned Crc16(const std::string& bytes)
{
    unsigned crc = 0xFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= unsigned(byte) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1) & 0xFFFF;
    }
    return crc;
}

// A command frame to the tester: STX, "FAR" ETB address ETB the command, the CRC of all that as
// four upper-case hexadecimal digits, ETX.
std::string CommandFrame(const std::string& command)
{
    const std::string text = std::string("FAR\x17") + kTesterAddress + "\x17" + command;
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", Crc16(text));
    return "\x02" + text + crc + "\x03";
}

// The vehicle record of the station's acceptance file, as "ST" carries it for a first-generation
// file: plate, chassis, acceptance date, class, then fixed height, headlights and lamp kinds.
std::string StartCommand(const std::string& today)
{
    const std::string fields[] = {"AB123CD", "ZFA18800000123456", today, "L", "80", "2", "M", "M"};
    std::string command = "ST\x17" "DAT\x17";
    for (const std::string& field : fields)
        command += (&field == fields ? "" : "\x1e") + field;
    return command;
}

// The peer of one overhaul on the tester at `link`: "ID", "ST", then "FN" one poll interval
// after each answer until the tester has finished measuring, then the results file written
// durably, all with plain system calls; the time in ms and the polls made, or -1 when an
// exchange failed.
double RunPeer(const std::string& link, const std::string& today, const Station& station,
               const std::string& written, int& polls)
{
    const double t0 = bench::NowMs();
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::string reply;
    bool ok = fd >= 0 && bench::BareRoundTrip(fd, CommandFrame("ID")) &&
              bench::BareRoundTrip(fd, CommandFrame(StartCommand(today)));
    polls = 0;
    for (bool measuring = ok; measuring && polls < 100;) {
        wxMilliSleep(kTesterPollMs);
        ++polls;
        ok = bench::BareRoundTrip(fd, CommandFrame("FN"), &reply);
        measuring = ok && reply.find(kStillMeasuring) != std::string::npos;
    }
    if (fd >= 0)
        close(fd);
    ok = ok && reply.find("\x17" "DAT\x17") != std::string::npos &&
         bench::WriteDurablyBare(station.root + "/peer.tmp", station.far, station.root, written);
    std::remove(station.far.c_str());
    return ok ? bench::NowMs() - t0 : -1;
}

// The simulated tester as a process of its own, answering at once, linked at `link`; its pid,
// or -1 when it did not come up within five seconds.
pid_t StartSimulatorProcess(const std::string& link, const std::string& keys)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(TAVO_TESTER_SIM, TAVO_TESTER_SIM, "--link", link.c_str(), "--keys", keys.c_str(),
              "--rounds", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    struct stat entry {};
    for (double t0 = bench::NowMs(); bench::NowMs() - t0 < 5000; wxMilliSleep(10))
        if (lstat(link.c_str(), &entry) == 0)
            return pid;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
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

    // The peer's tester, in the same state as the program's.
    testersim::TesterSimulator peerTester;
    if (!peerTester.StartOnFreePort()) {
        std::fprintf(stderr, "no simulated tester for the peer\n");
        return 1;
    }
    peerTester.SetKeys(keys);
    peerTester.SetFinal(testersim::FinalAnswer::Results());

    // At the line's speed: five measuring rounds, then the results. Each overhaul is followed by
    // its peer, which writes the bytes the overhaul wrote.
    const int rounds = 5;
    std::string written;
    for (testersim::TesterSimulator* t : {&tester, &peerTester}) {
        t->SetPacing(true);
        t->SetMeasuringRounds(rounds);
    }
    std::vector<double> times, peerTimes, ratios, floorWrites;
    double replyBytes = 0, commandBytes = 0;
    int peerPolls = 0, polls = 0;
    bench::Limits limits;
    for (int i = 0; i < kPacedOverhauls; ++i) {
        const size_t before = tester.Frames().size();
        const double ms = RunOne(station, loop, written);
        if (ms < 0) {
            std::fprintf(stderr, "the paced overhaul failed\n");
            return 1;
        }
        const std::vector<testersim::ReceivedFrame> all = tester.Frames();
        const std::vector<testersim::ReceivedFrame> frames(all.begin() + before, all.end());
        const double peer = RunPeer(peerTester.LinkPath(), today, station, written, peerPolls);
        if (peer < 0) {
            std::fprintf(stderr, "the peer's overhaul failed\n");
            return 1;
        }
        times.push_back(ms);
        peerTimes.push_back(peer);
        ratios.push_back(ms / peer);
        const double w0 = bench::NowMs();
        bench::WriteDurablyBare(station.root + "/floor.tmp", station.far, station.root, written);
        floorWrites.push_back(bench::NowMs() - w0);
        std::remove(station.far.c_str());
        replyBytes = commandBytes = 0;
        polls = 0;
        for (const testersim::ReceivedFrame& frame : frames) {
            polls += frame.command == "FN";
            commandBytes += frame.wire.size();
            if (!frame.reply.empty())
                replyBytes += FrameBytes(frame.reply);
        }
    }
    const double perByte = 10.0 * 1000.0 / 9600.0;  // 8N1: ten bits a byte
    const double durableFloor = bench::Median(floorWrites);
    const double least = (rounds + 1) * kTesterPollMs + replyBytes * perByte + durableFloor;
    bench::Report("one overhaul at 9600 baud, 5 polls measuring (median of 3)",
                  bench::Median(times), "ms");
    bench::Report("peer: the protocol's exchanges and the file, plain calls (median of 3)",
                  bench::Median(peerTimes), "ms");
    bench::Report("  polls of the last overhaul, the program's", polls, "");
    bench::Report("  polls of the last overhaul, the peer's", peerPolls, "");
    bench::Report("allowance, computed: 6 poll intervals + reply bytes + write", least, "ms");
    bench::Report("  of which reply bytes at 9600 baud", replyBytes * perByte, "ms");
    bench::Report("  of which the durable write (floor, median of 3)", durableFloor, "ms");
    bench::Report("  command bytes (a real line would add)", commandBytes * perByte, "ms");
    bench::ReportRatio("one overhaul / computed allowance (no limit)", bench::Median(times), least);
    limits.AtMost("one overhaul / peer, median of 3 pairs", bench::Median(ratios), "x",
                  kOverhaulToPeer, kOverhaulSetFrom);

    // Without pacing, measuring rounds or long poll intervals: many overhauls in a row. The
    // tester is now a process of its own on the same port, so the frames it keeps are not
    // counted as this process's memory.
    const std::string link = tester.LinkPath();
    tester.Stop();
    peerTester.Stop();
    const pid_t simulator = StartSimulatorProcess(link, station.keys);
    if (simulator < 0) {
        std::fprintf(stderr, "no simulated tester process on %s\n", link.c_str());
        return 1;
    }
    frmMeasurement::SetPollIntervalForTests(1);
    int failed = 0;
    long rss = 0;
    int fds = 0, threads = 0;
    double heap = 0;
    for (int i = 0; i < kInARow; ++i) {
        failed += RunOne(station, loop, written) < 0;
        if (i == 0) {
            rss = bench::CurrentRssKiB();
            fds = bench::OpenDescriptors();
            threads = bench::Threads();
        }
        if (i == kSettled - 1)
            heap = bench::HeapInUseKiB();
    }
    const double heapGrowth = bench::HeapInUseKiB() - heap;
    const double growthMiB = (bench::CurrentRssKiB() - rss) / 1024.0;
    const int fdsLast = bench::OpenDescriptors();
    const int threadsLast = bench::Threads();
    const std::string row = std::to_string(kInARow) + " overhauls: ";
    limits.AtMost(row + "failed", failed, "", 0, "a count: none fails");
    bench::Report(row + "resident memory growth after the first", growthMiB, "MiB");
    limits.AtMost(row + "memory in use added by the last " + std::to_string(kInARow - kSettled),
                  heapGrowth, "KiB", kHeapGrowthKiB, kHeapSetFrom);
    bench::Report(row + "open descriptors after the first", fds, "");
    limits.AtMost(row + "open descriptors gained or lost by the last", std::abs(fdsLast - fds), "",
                  0, "a count: clean 0 in 5 loaded runs");
    bench::Report(row + "threads after the first", threads, "");
    limits.AtMost(row + "threads gained or lost by the last", std::abs(threadsLast - threads), "",
                  0, "a count: clean 0 in 5 loaded runs");

    kill(simulator, SIGTERM);
    waitpid(simulator, nullptr, 0);
    hook.Unregister();
    std::system(("rm -rf '" + station.root + "'").c_str());
    wxTheApp->OnExit();
    wxEntryCleanup();
    return limits.ExitStatus();
}
