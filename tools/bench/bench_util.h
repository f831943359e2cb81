#pragma once
// Small helpers shared by the benchmarks: wall time, CPU time, peak memory, medians, the plain
// file reading that floors are made of, and how ratios are printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread, in milliseconds.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Peak resident set size of this process, in KiB.
inline long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Current resident set size, in KiB (from /proc).
inline long CurrentRssKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Open descriptors of this process (from /proc).
inline int OpenDescriptors()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.';
        closedir(dir);
    }
    return n - 1;  // the one listing the folder
}

// Threads of this process but GLib's worker pool ("pool-..."): the pool starts its threads when
// GTK has work for it and ends one after it has been idle for a while, whatever the program does.
// The program's own threads keep the process's name.
inline int Threads()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            char name[32] = {};
            const std::string comm = std::string("/proc/self/task/") + entry->d_name + "/comm";
            if (FILE* f = std::fopen(comm.c_str(), "r")) {
                if (!std::fgets(name, sizeof name, f))
                    name[0] = 0;
                std::fclose(f);
            }
            n += std::string(name).rfind("pool-", 0) != 0;
        }
        closedir(dir);
    }
    return n;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The whole file read with plain system calls; the byte count (0 when it cannot be read).
inline size_t ReadFileBytes(const char* path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char block[65536];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<size_t>(got));
    ::close(fd);
    return bytes.size();
}

// Median of `runs` timed calls of `work`, in milliseconds.
inline double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t0 = NowMs();
        work();
        times.push_back(NowMs() - t0);
    }
    return Median(times);
}

inline void Report(const std::string& what, double value, const std::string& unit,
                   const std::string& target = std::string())
{
    std::printf("%-60s %12.3f %s%s%s\n", what.c_str(), value, unit.c_str(),
                target.empty() ? "" : "   target: ", target.c_str());
}

// A ratio of two figures of the same run: ours against a floor or a peer.
inline void ReportRatio(const std::string& what, double ours, double other,
                        const std::string& target = std::string())
{
    Report(what, other > 0 ? ours / other : 0, "x", target);
}

// The limits a benchmark holds: a missed one is printed as a line of its own, and the run's exit
// status says whether any was missed.
class Limits {
public:
    void Check(bool met, const std::string& what)
    {
        if (met)
            return;
        std::printf("LIMIT MISSED: %s\n", what.c_str());
        std::fflush(stdout);
        ++m_missed;
    }
    int ExitStatus() const { return m_missed == 0 ? 0 : 1; }

private:
    int m_missed = 0;
};

}  // namespace bench
