// Time from starting the installed program to its main window on screen, with a busy exchange
// folder listed and watched, and the program's peak memory once it runs, against its floor: a
// minimal program of the same framework built in the same tree that maps a frame, lists the same
// folder with plain reads into a plain list control and watches it. Each start of the program is
// paired with one of the floor, in turns either first, and the median of the pairs' ratios is
// printed. The same with an empty exchange folder, where the start itself is most of the time,
// over more pairs: there the median of the pairs' ratios is held.
// Needs an X display (run.sh gives Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_util.h"
#include "exchange_folder.h"

namespace {

// Starts of each program with the busy folder, and with the empty one.
const int kBusyRuns = 11;
const int kEmptyRuns = 31;

// Beyond what the floor does, the program loads more libraries, reads its settings and
// catalogs, builds its window and the hidden settings dialog, and reads each file as an INI file:
// the floor does less. With the busy folder the figure is the start plus the first listing, which
// fills the list, and the listing is not most of it (in five loaded runs 6 % to 59 % of the busy
// start, 31 % at the median). It is printed without a limit: the start is held with the empty
// folder, and the listing, with its rows shown, by the re-scan benchmark. With an empty folder
// the median of many pairs holds still enough for a limit that catches 300 ms more at start.
const double kEmptyStartToFloor = 1.6;
const char* const kEmptySetFrom =
    "clean 1.23-1.30 in 5 loaded runs; 300 ms more at start 1.82-2.02";

// True when a viewable window with the title exists below `window`.
bool TitleShown(Display* display, Window window, const char* title)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool found = std::strcmp(name, title) == 0;
            XFree(name);
            if (found)
                return true;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = TitleShown(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// True once the process watches the folder with inode `ino`: the watcher is created when the main
// loop starts, so by then the window is shown and the first listing is done.
bool WatchesFolder(pid_t pid, unsigned long ino)
{
    const std::string fdinfo = "/proc/" + std::to_string(pid) + "/fdinfo";
    DIR* dir = opendir(fdinfo.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::ifstream info(fdinfo + "/" + entry->d_name);
        for (std::string line; !found && std::getline(info, line);) {
            const size_t at = line.find(" ino:");
            if (line.rfind("inotify wd:", 0) == 0 && at != std::string::npos)
                found = std::stoul(line.substr(at + 5), nullptr, 16) == ino;
        }
    }
    closedir(dir);
    return found;
}

// Peak resident memory of a process, in KiB.
long PeakRssOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Timings {
    std::vector<double> mapped;  // start to the window with the title on screen
    std::vector<double> ready;   // start to watching the folder
    long peakKiB = 0;
};

// A folder holding a copy of the program, its settings file and its exchange folder, with what
// was measured there.
struct Station {
    std::string dir;
    unsigned long ino = 0;  // the exchange folder's
    std::vector<std::string> program, floor;
    Timings ours, floorTimings;
    std::vector<double> readyRatios, mappedRatios;
};

// Starts exe (with the arguments) once, until its window is shown and it watches the folder
// with inode `folderIno`, lets it run a while more, and ends it.
void Measure(Display* display, const std::vector<std::string>& command, const std::string& home,
             const char* title, unsigned long folderIno, Timings& timings)
{
    {
        std::vector<char*> argv;
        for (const std::string& arg : command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const double t0 = bench::NowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        bool shown = false;
        while (!shown && bench::NowMs() - t0 < 20000) {
            shown = TitleShown(display, DefaultRootWindow(display), title);
            if (!shown)
                usleep(2000);
        }
        const double mappedAt = bench::NowMs();
        bool ready = false;
        while (!ready && bench::NowMs() - t0 < 20000) {
            ready = WatchesFolder(pid, folderIno);
            if (!ready)
                usleep(2000);
        }
        // Both times of a start or none, so the pairs stay pairs.
        if (shown && ready) {
            timings.mapped.push_back(mappedAt - t0);
            timings.ready.push_back(bench::NowMs() - t0);
        }
        usleep(300000);  // let it settle
        timings.peakKiB = std::max(timings.peakKiB, PeakRssOf(pid));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows vanish while we look

    char pattern[] = "/tmp/tavo-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    // Two stations: one with a busy exchange folder, one with an empty one, each a copy of the
    // program with its settings file beside it.
    Station busy, empty;
    busy.dir = root + "/busy";
    empty.dir = root + "/empty";
    for (const Station* station : {&busy, &empty})
        std::system(("mkdir -p '" + station->dir + "/locales' '" + station->dir +
                     "/exchange' && cp '" TAVO_EXECUTABLE "' '" + station->dir + "/TAVO_ZEL9'")
                        .c_str());
    std::system(("cp '" TAVO_MINIMAL_FRAME "' '" + root + "/minimal_frame'").c_str());
    bench_app::MakeExchangeFolder(busy.dir + "/exchange", 1000, 1000);

    for (Station* station : {&busy, &empty}) {
        const std::string folder = station->dir + "/exchange";
        bench_app::WriteFile(station->dir + "/TAVO_ZEL9.ini",
                             "[Paths]\nDIR_FAR=" + folder + "\n[UserInterface]\nLanguage=1\n");
        struct stat info {};
        stat(folder.c_str(), &info);
        station->ino = info.st_ino;
        station->program = {station->dir + "/TAVO_ZEL9"};
        station->floor = {root + "/minimal_frame", folder, bench_app::YearPrefix()};
    }

    // In pairs, either first in turns, so a change of the machine's load falls on both.
    for (int run = 0; run < std::max(kBusyRuns, kEmptyRuns); ++run) {
        for (Station* station : {&busy, &empty}) {
            if (run >= (station == &busy ? kBusyRuns : kEmptyRuns))
                continue;
            Timings& ours = station->ours;
            Timings& floor = station->floorTimings;
            const size_t before = ours.ready.size(), floorBefore = floor.ready.size();
            if (run % 2 == 0) {
                Measure(display, station->program, root, "TAVO_ZEL9 Rinda", station->ino, ours);
                Measure(display, station->floor, root, "minimal frame", station->ino, floor);
            } else {
                Measure(display, station->floor, root, "minimal frame", station->ino, floor);
                Measure(display, station->program, root, "TAVO_ZEL9 Rinda", station->ino, ours);
            }
            if (ours.ready.size() == before || floor.ready.size() == floorBefore) {
                std::fprintf(stderr, "a window never appeared or its folder was never watched\n");
                return 1;
            }
            station->readyRatios.push_back(ours.ready.back() / floor.ready.back());
            station->mappedRatios.push_back(ours.mapped.back() / floor.mapped.back());
        }
    }
    bench::Limits limits;
    for (const Station* station : {&busy, &empty}) {
        const bool full = station == &busy;
        const Timings& ours = station->ours;
        const Timings& floor = station->floorTimings;
        const std::string runs = std::to_string(full ? kBusyRuns : kEmptyRuns);
        const std::string of = " (median of " + runs + ")";
        const std::string folder = full ? "1000+1000 files: " : "empty folder: ";
        bench::Report(folder + "start to main window mapped" + of, bench::Median(ours.mapped),
                      "ms");
        bench::Report(folder + "start to shown, listed and watching" + of,
                      bench::Median(ours.ready), "ms");
        bench::Report(folder + "the same, slowest of " + runs,
                      *std::max_element(ours.ready.begin(), ours.ready.end()), "ms");
        bench::Report(folder + "floor: frame mapped" + of, bench::Median(floor.mapped), "ms");
        bench::Report(folder + "floor: shown, listed and watching" + of, bench::Median(floor.ready),
                      "ms");
        bench::Report(folder + "main window mapped / floor's frame mapped, median of " + runs +
                          " pairs (no limit)",
                      bench::Median(station->mappedRatios), "x");
        const std::string ready =
            folder + "shown, listed and watching / floor, median of " + runs + " pairs";
        if (full)
            bench::Report(ready + " (no limit)", bench::Median(station->readyRatios), "x");
        else
            limits.AtMost(ready, bench::Median(station->readyRatios), "x", kEmptyStartToFloor,
                          kEmptySetFrom);
        bench::Report(folder + "peak memory of the running program", ours.peakKiB / 1024.0, "MiB");
        bench::Report(folder + "peak memory of the floor program", floor.peakKiB / 1024.0, "MiB");
    }

    std::system(("rm -rf '" + root + "'").c_str());
    XCloseDisplay(display);
    return limits.ExitStatus();
}
