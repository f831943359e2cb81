// Time from starting the installed program to its main window on screen, with a busy exchange
// folder, and the program's peak memory once it runs. Needs an X display (run.sh gives Xvfb).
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

const char* const kTitle = "TAVO_ZEL9 Rinda";

// True when a viewable window with the main window's title exists below `window`.
bool TitleShown(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool found = std::strcmp(name, kTitle) == 0;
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
        found = TitleShown(display, children[i]);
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
    std::system(("cp '" TAVO_EXECUTABLE "' '" + exe + "' && mkdir -p '" + root + "/locales'")
                    .c_str());
    bench_app::MakeExchangeFolder(root + "/exchange", 1000, 1000);
    bench_app::WriteFile(root + "/TAVO_ZEL9.ini",
                         "[Paths]\nDIR_FAR=" + root + "/exchange\n[UserInterface]\nLanguage=1\n");

    struct stat folder {};
    stat((root + "/exchange").c_str(), &folder);

    std::vector<double> times, readyTimes;
    long peakKiB = 0;
    for (int run = 0; run < 7; ++run) {
        const double t0 = bench::NowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", root.c_str(), 1);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bool shown = false;
        while (!shown && bench::NowMs() - t0 < 20000) {
            shown = TitleShown(display, DefaultRootWindow(display));
            if (!shown)
                usleep(2000);
        }
        const double t1 = bench::NowMs();
        if (shown)
            times.push_back(t1 - t0);
        bool ready = false;
        while (!ready && bench::NowMs() - t0 < 20000) {
            ready = WatchesFolder(pid, folder.st_ino);
            if (!ready)
                usleep(2000);
        }
        if (ready)
            readyTimes.push_back(bench::NowMs() - t0);
        usleep(1000000);  // let it settle with the watcher running
        peakKiB = std::max(peakKiB, PeakRssOf(pid));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (times.empty() || readyTimes.empty()) {
        std::fprintf(stderr, "the main window never appeared\n");
        return 1;
    }
    bench::Report("start to main window mapped, 1000+1000 files (median of 7)",
                  bench::Median(times), "ms");
    bench::Report("start to window shown, listed and watching (median of 7)",
                  bench::Median(readyTimes), "ms", "<= 1000 ms");
    bench::Report("start to window shown, listed and watching, slowest of 7",
                  *std::max_element(readyTimes.begin(), readyTimes.end()), "ms");
    bench::Report("peak memory of the running program", peakKiB / 1024.0, "MiB");

    std::system(("rm -rf '" + root + "'").c_str());
    XCloseDisplay(display);
    return 0;
}
