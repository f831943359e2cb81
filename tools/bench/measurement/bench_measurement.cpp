// Checking the tester's "DAT" answer (signature and parsing), a step that runs while the operator
// waits: median of many runs. Writing the results file, the other such step, is measured against
// its floor by bench_overhaul_durable.

#include <vector>
#include <wx/init.h>
#include <wx/log.h>

#include "bench_util.h"
#include "measurement/overhaul.h"

namespace {

const int kRuns = 2000;

// Joins the 15 fields with 14 record separators (0x1E). The test on i leaves the first field
// without one, so the record starts directly with "0".
wxString ResultsRecord()
{
    const wxString rs(wxUniChar(0x1E));
    const char* fields[] = {"0",   "150000",      "0",   "150000",     "#100", "-150",
                            "#A",  "AND",         "#R,#I,R,1234", "ANS", "R,R,R,1000",
                            "ABD", "R,#R,I,2000", "ABS", "R,R,R,3000"};
    wxString record;
    for (size_t i = 0; i < WXSIZEOF(fields); ++i)
        record << (i ? rs : wxString()) << fields[i];
    return record;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    wxLog::SetActiveTarget(new wxLogStderr);

    overhaul::TesterKeys keys;
    // The cast keeps the low eight bits: at i = 15, 15 * 29 + 1 = 436 becomes 180. Fixed bytes are
    // enough, since the same keys and iv both sign the answer and check it.
    for (int i = 0; i < 16; ++i)
        keys.aesKey[i] = static_cast<uint8_t>(i * 29 + 1);
    for (int i = 0; i < 32; ++i)
        keys.authConstant[i] = static_cast<uint8_t>(i * 13 + 7);
    uint8_t iv[16];
    for (int i = 0; i < 16; ++i)
        iv[i] = static_cast<uint8_t>(i * 5 + 3);

    const wxString etb(wxUniChar(0x17));
    const wxString record = ResultsRecord();
    // The signature covers the record alone, not the "FAR" to "DAT" fields before it.
    const wxString answer = "FAR" + etb + "001" + etb + "FN" + etb + "DAT" + etb + record + etb +
                            overhaul::SignRecord(record, keys, iv);
    const wxDateTime start = wxDateTime::Now();

    MeasureResults results;
    wxArrayString notes;
    std::vector<double> check;
    for (int run = 0; run < kRuns; ++run) {
        const double t0 = bench::NowMs();
        const overhaul::PollAnswer poll = overhaul::ReadPollAnswer(answer, keys, iv);
        // Parsing runs only once the answer is accepted as results, so a rejected one would give a
        // misleadingly short time; the return below keeps such a time out of the median.
        const bool ok = poll.status == overhaul::PollStatus::Results &&
                        overhaul::ParseResults(poll.record, start, wxDateTime::Now(), "Rossi",
                                               results, notes);
        check.push_back(bench::NowMs() - t0);
        if (!ok) {
            std::fprintf(stderr, "the answer was not accepted\n");
            return 1;
        }
    }

    // With 2000 runs, an even count, the median is the mean of sorted values 999 and 1000, counted
    // from zero.
    bench::Report("check one \"DAT\" answer (signature + parsing), median", bench::Median(check),
                  "ms");
    return 0;
}
