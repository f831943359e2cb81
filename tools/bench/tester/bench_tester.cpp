// The tester link against the simulated tester on a pseudo-terminal: round-trip time of "ID"
// against its floor (the same frame through a second simulated tester with plain system calls),
// each exchange paired with one of the floor's right beside it, the median of the pairs' ratios
// held; and the CPU the link spends while it waits, against the wait's own length and, second by
// second, against a bare thread waking as often, the median of the seconds' ratios held.
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/init.h>

#include "bench_util.h"
#include "tester/tester_protocol.h"
#include "tester_simulator.h"

namespace {

// The link hands each reply from its receiving thread to the caller, one hand-over more than the
// floor's: that may cost up to as much again as the whole bare round trip, and some more on a
// machine whose other work delays the waking of a thread.
const double kRoundTripToFloor = 3;
const char* const kRoundTripSetFrom =
    "clean 1.37-1.62 in 5 loaded runs; 2 ms more an exchange 11-20";
// Waiting for a reply, the caller sleeps: at most 2 % of the wait on the CPU.
const double kWaitCpuPercent = 2;
const char* const kWaitSetFrom = "clean 0.02-0.08 % in 5 loaded runs; a wait that spins 99.6-100 %";
// The receiving thread wakes every 250 ms by design, as the bare thread does; its own work at
// each waking (a poll of two descriptors and, on a dead line, a failed read) may cost up to
// four times the bare thread's.
const double kThreadToBare = 4;
const int kIdleSeconds = 10;
const int kDeadSeconds = 5;
const int kExchanges = 1000;
const char* const kIdleSetFrom =
    "clean 0.54-1.08 in 5 loaded runs; waking ten times as often 10-20";
const char* const kDeadSetFrom =
    "clean 0.49-1.14 in 5 loaded runs; waking ten times as often 10-15";

// CPU time so far of this process's thread with the given name (the port's receiving thread
// names itself), in milliseconds; -1 when there is none.
double NamedThreadCpuMs(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    double result = -1;
    while (dirent* entry = readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::ifstream(dir + "/comm") >> comm;
        if (comm != name)
            continue;
        unsigned long long ns = 0;
        std::ifstream(dir + "/schedstat") >> ns;
        result = ns / 1e6;
        break;
    }
    closedir(tasks);
    return result;
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    testersim::TesterSimulator tester, bareTester;
    const unsigned port = tester.StartOnFreePort();
    TesterProtocol link;
    link.m_address = 1;
    if (port == 0 || !link.OpenPort(static_cast<unsigned char>(port)) ||
        !bareTester.StartOnFreePort()) {
        std::fprintf(stderr, "bench_tester: no simulated tester\n");
        return 1;
    }
    wxString answer;
    bench::Limits limits;

    // (a) Round trips of "ID", the link's and the floor's in pairs; the floor sends the very
    // bytes the link sent.
    int failures = link.SendCommand("ID", answer, 1000) != TesterProtocol::Ok;
    int floorFailures = 0;
    const std::vector<testersim::ReceivedFrame> sent = tester.Frames();
    const int bareFd = open(bareTester.LinkPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (sent.empty() || bareFd < 0) {
        std::fprintf(stderr, "bench_tester: no frame to send bare\n");
        return 1;
    }
    const std::string frame = sent.front().wire;
    std::vector<double> linkTimes, floorTimes;
    const std::vector<double> ratios = bench::PairedRatios(
        kExchanges,
        [&] { failures += link.SendCommand("ID", answer, 1000) != TesterProtocol::Ok; },
        [&] { floorFailures += !bench::BareRoundTrip(bareFd, frame); }, &linkTimes, &floorTimes);
    close(bareFd);
    if (failures || floorFailures) {
        std::fprintf(stderr, "bench_tester: %d exchanges failed, %d of the floor's\n", failures,
                     floorFailures);
        return 1;
    }
    bench::Report("\"ID\" round trip, median of 1000 exchanges", bench::Median(linkTimes), "ms");
    bench::Report("floor: the same frame with plain system calls, median of 1000",
                  bench::Median(floorTimes), "ms");
    limits.AtMost("\"ID\" round trip / floor, median of 1000 pairs", bench::Median(ratios), "x",
                  kRoundTripToFloor, kRoundTripSetFrom);

    // (b) The caller's CPU while a silent tester lets the reply time out.
    std::vector<double> cpuSpent, wallSpent;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        tester.Script("ID", testersim::Reply::Silence());
        const double cpuBefore = bench::ThreadCpuMs();
        const double wallBefore = bench::NowMs();
        code = link.SendCommand("ID", answer, 1000);
        cpuSpent.push_back(bench::ThreadCpuMs() - cpuBefore);
        wallSpent.push_back(bench::NowMs() - wallBefore);
    }
    bench::Report(
        "caller CPU during one 1000 ms time-out (code " + std::to_string(code) + "), median of 3",
        bench::Median(cpuSpent), "ms");
    bench::Report("  wall time of the time-out, median of 3", bench::Median(wallSpent), "ms");
    limits.AtMost("caller CPU share of the time-out's wall time",
                  100 * bench::Median(cpuSpent) / bench::Median(wallSpent), "%", kWaitCpuPercent,
                  kWaitSetFrom);

    // (c) The receiving thread's CPU while nothing arrives. It wakes every 250 ms by design;
    // a bare thread doing nothing but the same timed waits, over the same second, shows what
    // these wake-ups alone cost on this machine. One ratio a second, the median held.
    std::atomic<bool> idle{true};
    std::thread reference([&] {
        pthread_setname_np(pthread_self(), "reference");
        while (idle)
            poll(nullptr, 0, 250);
    });
    Sleep(300);
    const auto seconds = [](int count, double& spent, double& referenceSpent) {
        std::vector<double> ratios;
        spent = referenceSpent = 0;
        for (int i = 0; i < count; ++i) {
            const double before = NamedThreadCpuMs("serial-rx");
            const double referenceBefore = NamedThreadCpuMs("reference");
            Sleep(1000);
            const double ours = NamedThreadCpuMs("serial-rx") - before;
            const double bare = NamedThreadCpuMs("reference") - referenceBefore;
            spent += ours;
            referenceSpent += bare;
            ratios.push_back(bare > 0 ? ours / bare : HUGE_VAL);
        }
        return bench::Median(ratios);
    };
    double idleSpent = 0, referenceSpent = 0;
    const double idleRatio = seconds(kIdleSeconds, idleSpent, referenceSpent);
    bench::Report("receiving thread CPU over 10 idle seconds", idleSpent, "ms");
    bench::Report("  reference: a bare thread waking every 250 ms, same 10 s", referenceSpent,
                  "ms");
    limits.AtMost("receiving thread idle / bare thread, median of 10 seconds", idleRatio, "x",
                  kThreadToBare, kIdleSetFrom);

    // The same after the tester hung up: the dead line fails every read at once, and the
    // thread must still wait between tries rather than spin.
    tester.Script("ID", testersim::Reply::HangUpAfter(5));
    link.SendCommand("ID", answer, 300);
    double deadSpent = 0, deadReference = 0;
    const double deadRatio = seconds(kDeadSeconds, deadSpent, deadReference);
    idle = false;
    reference.join();
    bench::Report("receiving thread CPU over 5 seconds on a hung-up line", deadSpent, "ms");
    bench::Report("  reference: the bare thread, same 5 s", deadReference, "ms");
    limits.AtMost("receiving thread on a hung-up line / bare thread, median of 5 seconds",
                  deadRatio, "x", kThreadToBare, kDeadSetFrom);
    return limits.ExitStatus();
}
