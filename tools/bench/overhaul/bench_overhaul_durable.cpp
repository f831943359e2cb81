// What it costs to make the results file survive a power cut: the whole writing of a
// first-generation results file (temporary file, write, flush, rename, folder flush) against its
// floor, the same steps on the same bytes with plain system calls, and beside the same steps
// without the two flushes. Written on the disk the benchmark runs from (beside its executable),
// not in /tmp, which may be memory only. What a flush costs depends on what else the disk is
// doing, from one moment to the next: each of the program's writes is paired with one of the
// floor's right beside it, and the median of the pairs' ratios is held. A flush more can cost
// so little beside that spread that the time alone does not always show it, so the flushes
// themselves are counted too (this executable's fsync counts each call before making it) and
// the program's may be no more than the floor's.
#include <algorithm>
#include <cstdio>
#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "bench_util.h"
#include "measurement/overhaul.h"
#include "platform/executable.h"
#include "support/sample_records.h"

namespace {
std::atomic<long> g_flushes{0};
}  // namespace

// Every fsync of this process, the program's and the floor's, comes here first.
extern "C" int fsync(int fd)
{
    ++g_flushes;
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// Both flush the file and the folder once; the program's own steps (the lines built and joined,
// the temporary file made empty first) must stay small beside what the flushes cost. One flush
// more moves this ratio less than the load does, so it is held by the count of flushes below.
const double kDurableToFloor = 1.3;
const char* const kDurableSetFrom =
    "clean 1.10-1.16 in 5 loaded runs; one fsync more 1.13-1.28, caught by the count below";
const int kPairs = 1000;

// One results file written the program's way; false when a step failed.
bool WriteDurably(const wxFileName& destination, const DeviceInfo& device,
                  const MeasureResults& results)
{
    overhaul::ResultsWriter writer(destination);
    if (!writer.Create())
        return false;
    overhaul::AppendFirstGenerationLines(writer.Buffer(), device, results);
    return writer.Write() && writer.Move();
}

// The same bytes through the same steps, without flushing anything.
bool WriteUnflushed(const wxFileName& destination, const wxString& temporary,
                    const std::string& bytes)
{
    const int fd = open(temporary.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && written && wxRename(temporary, destination.GetFullPath()) == 0;
}

}  // namespace

int main()
{
    wxInitializer wx;
    const wxString root = platform::ExecutableFolder() + "/durable-bench";
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    const wxString exchange = root + "/exchange", work = root + "/work";
    if (!wxFileName::Mkdir(exchange, 0755, wxPATH_MKDIR_FULL) || !wxMkdir(work)) {
        std::fprintf(stderr, "cannot make %s\n", static_cast<const char*>(root.utf8_str()));
        return 1;
    }
    wxSetWorkingDirectory(work);
    const wxFileName destination(exchange, "26000001.FAR");

    const samples::Overhaul sample;
    DeviceInfo device = sample.device;
    overhaul::SetExchangeFormat(false, device);
    const MeasureResults& results = sample.results;

    wxTextFile lines;
    overhaul::AppendFirstGenerationLines(lines, device, results);
    std::string bytes;
    for (size_t i = 0; i < lines.GetLineCount(); ++i)
        bytes += lines.GetLine(i).utf8_str().data() + std::string("\r\n");

    int failed = 0, floorFailed = 0;
    const wxString temporary = work + "/26000001.FAR";
    const std::string floorTemporary = (work + "/floor.tmp").utf8_string();
    std::vector<double> durableTimes, floorTimes;
    long flushes = 0, floorFlushes = 0;
    const std::vector<double> ratios = bench::PairedRatios(
        kPairs,
        [&] {
            const long before = g_flushes;
            failed += !WriteDurably(destination, device, results);
            flushes += g_flushes - before;
        },
        [&] {
            const long before = g_flushes;
            floorFailed +=
                !bench::WriteDurablyBare(floorTemporary, destination.GetFullPath().utf8_string(),
                                         exchange.utf8_string(), bytes);
            floorFlushes += g_flushes - before;
        },
        &durableTimes, &floorTimes);
    const std::vector<double> plainTimes = bench::MediansInTurns(
        kPairs / 3, {[&] { floorFailed += !WriteUnflushed(destination, temporary, bytes); }});
    if (floorFailed) {
        std::fprintf(stderr, "the floor's writes failed %d times\n", floorFailed);
        return 1;
    }
    const double durable = bench::Median(durableTimes), floor = bench::Median(floorTimes);

    std::printf("results file of %zu bytes in %s\n", bytes.size(),
                static_cast<const char*>(exchange.utf8_str()));
    bench::Limits limits;
    limits.AtMost("results files not written", failed, "", 0, "a count: none fails");
    bench::Report("results file written durably (median of 1000)", durable, "ms");
    bench::Report("floor: the same steps, plain system calls (median of 1000)", floor, "ms");
    bench::Report("the same steps without the two flushes (median of 333)", plainTimes[0], "ms");
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    bench::Report("written durably / floor, quarter of the pairs below", sorted[kPairs / 4], "x");
    bench::Report("written durably / floor, quarter of the pairs above",
                  sorted[kPairs - 1 - kPairs / 4], "x");
    limits.AtMost("written durably / floor, median of 1000 pairs", bench::Median(ratios), "x",
                  kDurableToFloor, kDurableSetFrom);
    bench::Report("flushes a results file written durably (mean of 1000)",
                  double(flushes) / kPairs, "");
    limits.AtMost("flushes a results file beyond the floor's (mean of 1000)",
                  double(flushes - floorFlushes) / kPairs, "", 0,
                  "a count: clean 0 in 5 loaded runs; one fsync more 1");
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return limits.ExitStatus();
}
