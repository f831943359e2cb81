// tavo-tester-sim: a simulated headlight tester behind a symlink, until interrupted.
//   tavo-tester-sim --link <path> [--address N] [--protocol 100|200] [--expiry ddmmyyyy]
//                   [--start-status D] [--rounds N] [--final STATUS]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tester_simulator.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: tavo-tester-sim --link <path> [--address N] [--protocol 100|200]\n"
                 "                       [--expiry ddmmyyyy] [--start-status D] [--rounds N]\n"
                 "                       [--final STATUS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string link;
    testersim::Identity identity;
    unsigned address = 1;
    int startStatus = 0, rounds = 3;
    std::string finalStatus = "ER3";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--link")
            link = value;
        else if (option == "--address")
            address = static_cast<unsigned>(std::atoi(value.c_str()));
        else if (option == "--protocol")
            identity.protocol = value;
        else if (option == "--expiry")
            identity.expiry = value;
        else if (option == "--start-status")
            startStatus = std::atoi(value.c_str());
        else if (option == "--rounds")
            rounds = std::atoi(value.c_str());
        else if (option == "--final")
            finalStatus = value;
        else
            return Usage();
    }
    if (link.empty())
        return Usage();

    // Signals are taken by sigwait below, never by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    testersim::TesterSimulator tester;
    tester.SetAddress(address);
    tester.SetIdentity(identity);
    tester.SetStartStatus(startStatus);
    tester.SetMeasuringRounds(rounds);
    tester.SetFinalAnswer(finalStatus);
    if (!tester.StartAt(link)) {
        std::fprintf(stderr, "tavo-tester-sim: cannot link %s to a new pseudo-terminal\n",
                     link.c_str());
        return 1;
    }
    std::printf("tester on %s, linked as %s\n", tester.DevicePath().c_str(), link.c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    tester.Stop();
    return 0;
}
