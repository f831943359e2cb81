#pragma once
// Small helpers shared by the benchmarks: wall time, CPU time, peak memory, medians, the plain
// file reading and writing that floors are made of, how ratios are printed and how limits are
// held.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <poll.h>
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

// Bytes the allocator has handed out and not had back, in KiB (every arena, mapped blocks
// included). Unlike the resident size it does not move with pages the allocator keeps or returns,
// so a small leak shows over a few hundred repetitions.
inline double HeapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / 1024.0;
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

// Writes the frame and reads until the reply's ETX, with plain system calls; false when no whole
// reply came within a second. The bytes read go to `reply` when it is given.
inline bool BareRoundTrip(int fd, const std::string& frame, std::string* reply = nullptr)
{
    if (::write(fd, frame.data(), frame.size()) != ssize_t(frame.size()))
        return false;
    if (reply)
        reply->clear();
    char buffer[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        const std::string got(buffer, size_t(n));
        if (reply)
            *reply += got;
        if (got.find('\x03') != std::string::npos)
            return true;
    }
}

// The least a durable write of a file can cost: the program's steps (a temporary file written
// and flushed, renamed over the destination, the destination's folder flushed) with plain system
// calls. False when a step failed.
inline bool WriteDurablyBare(const std::string& temporary, const std::string& destination,
                             const std::string& folder, const std::string& bytes)
{
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && std::rename(temporary.c_str(), destination.c_str()) == 0;
    const int dir = ok ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ok = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0)
        ::close(dir);
    return ok;
}

// Medians of `runs` timed calls of each piece of work, in milliseconds. The calls are taken in
// turns (one of each, then again), so a change of the machine's load during the run falls on all
// of them rather than on one.
inline std::vector<double> MediansInTurns(int runs, const std::vector<std::function<void()>>& works)
{
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            const double t0 = NowMs();
            works[w]();
            times[w].push_back(NowMs() - t0);
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& t : times)
        medians.push_back(Median(t));
    return medians;
}

// A pair of timed calls, ours against its floor or peer, one right after the other: a slow
// stretch of the machine or of the disk falls on both calls of a pair rather than on one.
// The pair of turn `turn` takes ours first when the turn is even, the other first when it is odd.
// Returns the ratio, ours to the other; the times of each side go to `ourTimes` and `otherTimes`.
inline double PairedRatio(int turn, const std::function<void()>& ours,
                          const std::function<void()>& other,
                          std::vector<double>* ourTimes = nullptr,
                          std::vector<double>* otherTimes = nullptr)
{
    double t[2] = {};
    for (int k = 0; k < 2; ++k) {
        const bool oursNow = (k == 0) == (turn % 2 == 0);
        const double t0 = NowMs();
        (oursNow ? ours : other)();
        t[oursNow ? 0 : 1] = NowMs() - t0;
    }
    if (ourTimes)
        ourTimes->push_back(t[0]);
    if (otherTimes)
        otherTimes->push_back(t[1]);
    return t[1] > 0 ? t[0] / t[1] : HUGE_VAL;
}

// The ratios of `runs` such pairs, in turns; the median of the ratios is the figure to hold.
inline std::vector<double> PairedRatios(int runs, const std::function<void()>& ours,
                                        const std::function<void()>& other,
                                        std::vector<double>* ourTimes = nullptr,
                                        std::vector<double>* otherTimes = nullptr)
{
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i)
        ratios.push_back(PairedRatio(i, ours, other, ourTimes, otherTimes));
    return ratios;
}

inline void Report(const std::string& what, double value, const std::string& unit)
{
    std::printf("%-60s %12.3f %s\n", what.c_str(), value, unit.c_str());
}

// A ratio of two figures of the same run: ours against a floor or a peer.
inline void ReportRatio(const std::string& what, double ours, double other)
{
    Report(what, other > 0 ? ours / other : 0, "x");
}

// The limits a benchmark holds. A limit is printed only from here, beside its figure and what it
// was set from (for a ratio or an amount, the figure's spread over clean runs with ./test.sh
// running beside them; a count is held at zero), so every limit printed is one that is held: a
// missed one adds a line "LIMIT MISSED: ...", and the run's exit status says whether any was
// missed.
class Limits {
public:
    // A figure that may be at most `limit`.
    void AtMost(const std::string& what, double value, const std::string& unit, double limit,
                const std::string& setFrom = "")
    {
        std::printf("%-60s %12.3f %s   limit: <= %g%s\n", what.c_str(), value, unit.c_str(), limit,
                    setFrom.empty() ? "" : ("   set from: " + setFrom).c_str());
        char missed[64];
        std::snprintf(missed, sizeof missed, " (%.3f, more than %g)", value, limit);
        Check(value <= limit, what + missed);
    }

    // A ratio of two figures of the same run, ours against a floor or a peer; a floor that
    // measured nothing misses it.
    void RatioAtMost(const std::string& what, double ours, double other, double limit,
                     const std::string& setFrom = "")
    {
        AtMost(what, other > 0 ? ours / other : HUGE_VAL, "x", limit, setFrom);
    }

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
