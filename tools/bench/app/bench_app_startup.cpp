// Time from starting the installed program to its main window on screen, with a busy exchange
// folder, and the program's peak memory once it runs, against a minimal frame program of the
// same framework built in the same tree. Needs an X display (run.sh gives Xvfb).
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

const int kRuns = 9;

// Beyond what the minimal frame does, the program loads more libraries, builds its window and
// the hidden settings dialog, reads the busy folder into the list and starts watching: on an idle
// machine 2 to 3 times the minimal frame in all. The rest is margin for a machine that others
// use meanwhile, where single starts vary by half.
const double kReadyToMinimal = 3.5;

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
    std::vector<double> ready;   // start to watching the folder (when one is given)
    long peakKiB = 0;
};

// Starts exe once, until its window is shown (and, with a folder's inode, until it watches that
// folder), lets it run a second more, and ends it.
void Measure(Display* display, const std::string& exe, const std::string& home, const char* title,
             unsigned long folderIno, Timings& timings)
{
    {
        const double t0 = bench::NowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bool shown = false;
        while (!shown && bench::NowMs() - t0 < 20000) {
            shown = TitleShown(display, DefaultRootWindow(display), title);
            if (!shown)
                usleep(2000);
        }
        if (shown)
            timings.mapped.push_back(bench::NowMs() - t0);
        bool ready = folderIno == 0;
        while (!ready && bench::NowMs() - t0 < 20000) {
            ready = WatchesFolder(pid, folderIno);
            if (!ready)
                usleep(2000);
        }
        if (ready && folderIno)
            timings.ready.push_back(bench::NowMs() - t0);
        usleep(1000000);  // let it settle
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

    // Taken in turns, so a change of the machine's load falls on both.
    Timings ours, minimal;
    for (int run = 0; run < kRuns; ++run) {
        Measure(display, exe, root, "TAVO_ZEL9 Rinda", folder.st_ino, ours);
        Measure(display, root + "/minimal_frame", root, "minimal frame", 0, minimal);
    }
    const std::vector<double>& times = ours.mapped;
    const std::vector<double>& readyTimes = ours.ready;
    const long peakKiB = ours.peakKiB;
    if (times.empty() || readyTimes.empty() || minimal.mapped.empty()) {
        std::fprintf(stderr, "the main window never appeared\n");
        return 1;
    }
    const double mapped = bench::Median(times), ready = bench::Median(readyTimes);
    const double peer = bench::Median(minimal.mapped);
    bench::Report("start to main window mapped, 1000+1000 files (median of 9)", mapped, "ms");
    bench::Report("start to window shown, listed and watching (median of 9)", ready, "ms");
    bench::Report("start to window shown, listed and watching, slowest of 9",
                  *std::max_element(readyTimes.begin(), readyTimes.end()), "ms");
    bench::Report("peer: minimal frame program, start to frame mapped (median of 9)", peer, "ms");
    bench::ReportRatio("main window mapped / minimal frame mapped", mapped, peer);
    bench::Limits limits;
    limits.RatioAtMost("shown, listed and watching / minimal frame mapped", ready, peer,
                       kReadyToMinimal);
    bench::Report("peak memory of the running program", peakKiB / 1024.0, "MiB");
    bench::Report("peak memory of the minimal frame program", minimal.peakKiB / 1024.0, "MiB");

    std::system(("rm -rf '" + root + "'").c_str());
    XCloseDisplay(display);
    return limits.ExitStatus();
}
