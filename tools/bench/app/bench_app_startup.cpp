// Time from starting the installed program to its main window on screen, with a busy exchange
// folder listed and watched, and the program's peak memory once it runs, against its floor: a
// minimal program of the same framework built in the same tree that maps a frame, lists the same
// folder with plain reads into a plain list control and watches it. Each start of the program is
// paired with one of the floor, in turns either first, and the median of the pairs' ratios is
// held. Needs an X display (run.sh gives Xvfb).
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

const int kRuns = 11;

// Beyond what the floor does, the program loads more libraries, reads its settings and
// catalogs, builds its window and the hidden settings dialog, and reads each file as an INI file.
const double kReadyToFloor = 3;
const char* const kReadySetFrom = "clean runs 0.00-0.00";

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
        usleep(500000);  // let it settle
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
    const std::string exe = root + "/TAVO_ZEL9";
    std::system(("cp '" TAVO_EXECUTABLE "' '" + exe + "' && cp '" TAVO_MINIMAL_FRAME "' '" + root +
                 "/minimal_frame' && mkdir -p '" + root + "/locales'")
                    .c_str());
    bench_app::MakeExchangeFolder(root + "/exchange", 1000, 1000);
    bench_app::WriteFile(root + "/TAVO_ZEL9.ini",
                         "[Paths]\nDIR_FAR=" + root + "/exchange\n[UserInterface]\nLanguage=1\n");

    struct stat folder {};
    stat((root + "/exchange").c_str(), &folder);

    const std::vector<std::string> program = {exe};
    const std::vector<std::string> floorProgram = {root + "/minimal_frame", root + "/exchange",
                                                   bench_app::YearPrefix()};
    // In pairs, either first in turns, so a change of the machine's load falls on both.
    Timings ours, floor;
    std::vector<double> readyRatios, mappedRatios;
    for (int run = 0; run < kRuns; ++run) {
        const size_t before = ours.ready.size(), floorBefore = floor.ready.size();
        if (run % 2 == 0) {
            Measure(display, program, root, "TAVO_ZEL9 Rinda", folder.st_ino, ours);
            Measure(display, floorProgram, root, "minimal frame", folder.st_ino, floor);
        } else {
            Measure(display, floorProgram, root, "minimal frame", folder.st_ino, floor);
            Measure(display, program, root, "TAVO_ZEL9 Rinda", folder.st_ino, ours);
        }
        if (ours.ready.size() == before || floor.ready.size() == floorBefore) {
            std::fprintf(stderr, "a window never appeared or its folder was never watched\n");
            return 1;
        }
        readyRatios.push_back(ours.ready.back() / floor.ready.back());
        mappedRatios.push_back(ours.mapped.back() / floor.mapped.back());
    }
    const std::string of = " (median of " + std::to_string(kRuns) + ")";
    bench::Report("start to main window mapped, 1000+1000 files" + of, bench::Median(ours.mapped),
                  "ms");
    bench::Report("start to window shown, listed and watching" + of, bench::Median(ours.ready),
                  "ms");
    bench::Report("start to window shown, listed and watching, slowest of " +
                      std::to_string(kRuns),
                  *std::max_element(ours.ready.begin(), ours.ready.end()), "ms");
    bench::Report("floor: frame mapped, same folder listed into a list" + of,
                  bench::Median(floor.mapped), "ms");
    bench::Report("floor: the same, and watching the folder" + of, bench::Median(floor.ready),
                  "ms");
    bench::Report("main window mapped / floor's frame mapped, median of the pairs",
                  bench::Median(mappedRatios), "x");
    bench::Limits limits;
    limits.AtMost("shown, listed and watching / floor, median of the pairs",
                  bench::Median(readyRatios), "x", kReadyToFloor, kReadySetFrom);
    bench::Report("peak memory of the running program", ours.peakKiB / 1024.0, "MiB");
    bench::Report("peak memory of the floor program", floor.peakKiB / 1024.0, "MiB");

    std::system(("rm -rf '" + root + "'").c_str());
    XCloseDisplay(display);
    return limits.ExitStatus();
}
