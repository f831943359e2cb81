// What it costs to make the results file survive a power cut: the whole writing of a
// first-generation results file (temporary file, write, flush, rename, folder flush) against
// the same steps without the two flushes. Written on the disk the benchmark runs from (beside its
// executable), not in /tmp, which may be memory only.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "bench_util.h"
#include "measurement/overhaul.h"
#include "platform/executable.h"
#include "support/sample_records.h"

namespace {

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

    const int runs = 50;
    int failed = 0;
    const double durable =
        bench::MedianMs(runs, [&] { failed += !WriteDurably(destination, device, results); });
    const double plain = bench::MedianMs(
        runs, [&] { failed += !WriteUnflushed(destination, work + "/26000001.FAR", bytes); });

    std::printf("results file of %zu bytes in %s\n", bytes.size(),
                static_cast<const char*>(exchange.utf8_str()));
    bench::Report("write failures", failed, "", "0");
    bench::Report("results file written durably (median of 50)", durable, "ms");
    bench::Report("the same steps without the two flushes (median of 50)", plain, "ms");
    bench::Report("cost of the flushes (file before rename, folder after)", durable - plain, "ms");
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return failed ? 1 : 0;
}
