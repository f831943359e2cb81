// 500 overhauls in a row in one process against the unpaced simulated tester, mixing good
// results, forged ones and aborts: every good one writes exactly its own results file, nothing
// else writes anything, and nothing is left behind: the descriptors and threads after the last
// overhaul are those after the first, and resident memory grows by less than 2 MiB. The
// overhauls poll on the tests' short interval, so the run takes seconds, not minutes.
#include <gtest/gtest.h>
#include <cstdio>
#include <set>
#include <wx/dir.h>

#include "report/dlgreport.h"
#include "tests/measurement/road_fixture.h"
#include "tools/bench/bench_util.h"

using namespace road_testing;
using app_testing::ExpectBox;
using testersim::FinalAnswer;

namespace {

const int kOverhauls = 500;
const long kRssGrowthLimitKiB = 2 * 1024;

wxArrayString ResultsFiles(const wxString& folder)
{
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, "*.FAR", wxDIR_FILES);
    names.Sort();
    return names;
}

struct Figures {
    long rssKiB;
    int descriptors;
    int threads;
};

Figures Take(const char* when)
{
    const Figures f{bench::CurrentRssKiB(), bench::OpenDescriptors(), bench::Threads()};
    std::printf("[ soak     ] %s: resident %ld KiB, descriptors %d, threads %d\n", when, f.rssKiB,
                f.descriptors, f.threads);
    std::fflush(stdout);
    return f;
}

enum class Kind { Good, Forged, ReportAborted, AbortedAtTester };

Kind KindOf(int i)
{
    switch (i % 6) {
    case 3:
        return Kind::Forged;
    case 4:
        return Kind::ReportAborted;
    case 5:
        return Kind::AbortedAtTester;
    default:
        return Kind::Good;
    }
}

TEST_F(Road, FiveHundredOverhaulsInARow)
{
    wxRemoveFile(accPath);
    const wxString prefix = wxString::Format("%02d", wxDateTime::Now().GetYear() % 100);
    std::set<wxString> expected;
    Take("start");
    Figures first{};
    for (int i = 0; i < kOverhauls; ++i) {
        SCOPED_TRACE(i);
        probe->outcome.reset();
        accPath = exchange.File(wxString::Format("%s%06d.ACC", prefix, i + 1));
        ASSERT_TRUE(acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light)
                        .Write(accPath));
        const Kind kind = KindOf(i);
        int outcome = -99;
        switch (kind) {
        case Kind::Good:
            tester.SetFinal(FinalAnswer::Results());
            wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(0));
            EXPECT_EQ(END_MEASURE_WRITTEN, outcome);
            expected.insert(ResultsPath());
            break;
        case Kind::Forged:
            tester.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::Forged));
            wxTEST_DIALOG(outcome = StartAndRun(),
                          ExpectBox("Signature doesn't match!\n\nThe message may have been "
                                    "altered.",
                                    "Message error", wxOK | wxICON_ERROR));
            EXPECT_EQ(END_MEASURE_FAILED, outcome);
            break;
        case Kind::ReportAborted:
            tester.SetFinal(FinalAnswer::Results());
            wxTEST_DIALOG(outcome = StartAndRun(), wxExpectDismissableModal<dlgReport>(-1));
            EXPECT_EQ(END_MEASURE_NOT_CONFIRMED, outcome);
            break;
        case Kind::AbortedAtTester:
            tester.SetFinal(FinalAnswer::Status("ER3"));
            wxTEST_DIALOG(outcome = StartAndRun(),
                          ExpectBox("Overhaul aborted from remote device.", "Overhaul aborted",
                                    wxOK | wxICON_EXCLAMATION));
            EXPECT_EQ(END_MEASURE_FAILED, outcome);
            break;
        }
        // Exactly the good ones so far have their files, and this one is whole.
        const wxArrayString written = ResultsFiles(exchange.Path());
        ASSERT_EQ(expected.size(), written.size());
        for (const wxString& path : written)
            ASSERT_EQ(1u, expected.count(path)) << path;
        if (kind == Kind::Good) {
            ASSERT_EQ(0u, testing_support::ReadBytes(ResultsPath()).rfind("[ProvaFari]\r\n", 0));
        }
        ASSERT_FALSE(wxFileExists(TemporaryPath()));
        wxRemoveFile(accPath);
        if (i == 0)
            first = Take("after the first");
    }
    const Figures last = Take("end");
    EXPECT_EQ(first.descriptors, last.descriptors) << "descriptors left open by the overhauls";
    EXPECT_EQ(first.threads, last.threads) << "threads left running by the overhauls";
    EXPECT_LT(last.rssKiB - first.rssKiB, kRssGrowthLimitKiB) << "resident memory, KiB";
    std::printf("[ soak     ] %d overhauls, %zu results files written\n", kOverhauls,
                expected.size());
}

}  // namespace
