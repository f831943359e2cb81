// The tester link against the simulated tester on a pseudo-terminal: round-trip time of "ID",
// and the CPU the link spends while it waits.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>
#include <wx/init.h>

#include "bench_util.h"
#include "tester/tester_protocol.h"
#include "tester_simulator.h"

namespace {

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
    testersim::TesterSimulator tester;
    const unsigned port = tester.StartOnFreePort();
    TesterProtocol link;
    link.m_address = 1;
    if (port == 0 || !link.OpenPort(static_cast<unsigned char>(port))) {
        std::fprintf(stderr, "bench_tester: no simulated tester\n");
        return 1;
    }
    wxString answer;

    // (a) Round trips of "ID".
    std::vector<double> times;
    int failures = 0;
    for (int i = 0; i < 1000; ++i) {
        const double start = bench::NowMs();
        failures += link.SendCommand("ID", answer, 1000) != TesterProtocol::Ok;
        times.push_back(bench::NowMs() - start);
    }
    bench::Report("\"ID\" round trip, median of 1000 exchanges", bench::Median(times), "ms",
                  "<= 2 ms");
    if (failures)
        std::printf("  (%d exchanges failed)\n", failures);

    // (b) The caller's CPU while a silent tester lets the reply time out.
    tester.Script("ID", testersim::Reply::Silence());
    const double cpuBefore = bench::ThreadCpuMs();
    const double wallBefore = bench::NowMs();
    const int code = link.SendCommand("ID", answer, 1000);
    const double cpuSpent = bench::ThreadCpuMs() - cpuBefore;
    bench::Report("caller CPU during one 1000 ms time-out (code " + std::to_string(code) + ", " +
                      std::to_string(int(bench::NowMs() - wallBefore)) + " ms wall)",
                  cpuSpent, "ms", "<= 20 ms");

    // (c) The receiving thread's CPU while nothing arrives. It wakes every 250 ms by design;
    // a bare thread doing nothing but the same timed waits, measured alongside, shows what
    // these wake-ups alone cost on this machine.
    std::atomic<bool> idle{true};
    std::thread reference([&] {
        pthread_setname_np(pthread_self(), "reference");
        while (idle)
            poll(nullptr, 0, 250);
    });
    Sleep(300);
    const double idleBefore = NamedThreadCpuMs("serial-rx");
    const double referenceBefore = NamedThreadCpuMs("reference");
    Sleep(10000);
    const double idleSpent = NamedThreadCpuMs("serial-rx") - idleBefore;
    const double referenceSpent = NamedThreadCpuMs("reference") - referenceBefore;
    idle = false;
    reference.join();
    bench::Report("receiving thread CPU over 10 idle seconds", idleSpent, "ms", "<= 10 ms");
    bench::Report("  reference: a bare thread waking every 250 ms, same 10 s", referenceSpent,
                  "ms");

    // The same after the tester hung up: the dead line fails every read at once, and the
    // thread must still wait between tries rather than spin.
    tester.Script("ID", testersim::Reply::HangUpAfter(5));
    link.SendCommand("ID", answer, 300);
    const double deadBefore = NamedThreadCpuMs("serial-rx");
    Sleep(5000);
    bench::Report("receiving thread CPU over 5 seconds on a hung-up line",
                  NamedThreadCpuMs("serial-rx") - deadBefore, "ms", "<= 10 ms");
    return 0;
}
