// Faults of an overhaul seen from the main window, with the real Execute, the real measurement
// window and the simulated tester: each case ends with its boxes, keeps the acceptance file
// unless the results were written, and leaves the main window enabled, so that a second Execute
// runs a whole overhaul.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>

#include "measurement/frmmeasurement.h"
#include "report/dlgreport.h"
#include "support/box_expect.h"
#include "support/short_poll.h"
#include "tester_simulator.h"
#include "support/acceptance_fixture.h"
#include "tests/app/acc_fixture.h"
#include "tests/app/main_window.h"

using namespace app_testing;
using testersim::FinalAnswer;
using testersim::Reply;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

ExpectBox Success()
{
    return ExpectBox("Overhaul successfully completed. Data has been written to the disc!",
                     "Overhaul completed", wxOK | wxICON_INFORMATION);
}

wxExpectDismissableModal<dlgReport> Report(int answer = 0)
{
    return wxExpectDismissableModal<dlgReport>(answer);
}

bool MeasurementAlive()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<frmMeasurement*>(window))
            return true;
    return false;
}

class MainRoad;

struct MainFault {
    const char* name;
    // Scripts the tester or spoils the station before Execute.
    std::function<void(MainRoad&)> setUp;
    // Execute, with the boxes the case must show.
    std::function<void(MainRoad&)> run;
    // Whether the results were written (the acceptance file is then gone).
    bool written;
};

void PrintTo(const MainFault& fault, std::ostream* os) { *os << fault.name; }

class MainRoad : public ::testing::TestWithParam<MainFault> {
public:
    void SetUp() override
    {
        port = tester.StartOnFreePort();
        ASSERT_NE(0u, port) << "no free port number beside the test executable";
        testersim::SharedKeys shared;
        ASSERT_TRUE(testersim::LoadSharedKeys(
            testing_support::FixturePath("crypto/tester").ToStdString(), shared));
        tester.SetKeys(shared);
        tester.SetFinal(FinalAnswer::Results());
        previousCwd = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        station.WriteIni(station.Far(), "[Communication]\nCOMPort=" + std::to_string(port) +
                                            "\n[Options]\nAutoStartOnSingleRev=0\n");
        accPath = station.FarFile(wxString::Format("%s000001.ACC", YearPrefix()));
        WriteAcceptance();
    }

    void TearDown() override
    {
        if (main)
            main->Destroy();
        DeletePendingWindows();
        wxSetWorkingDirectory(previousCwd);
    }

    void WriteAcceptance()
    {
        ASSERT_TRUE(acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light)
                        .Write(accPath));
    }

    void Open()
    {
        EXPECT_NO_DIALOG(main = station.OpenDispatch());
        ASSERT_TRUE(PumpUntil(loop, [this] { return main->Files().size() == 1; }))
            << "the acceptance file is not listed";
    }

    // A click on Execute, then the event loop until the overhaul is over: the main window has
    // let go of the acceptance file and the measurement window is gone.
    void Execute()
    {
        main->ClickExec();
        EXPECT_TRUE(PumpUntil(
            loop,
            [this] {
                DeletePendingWindows();
                return !main->AccFile().IsOk() && !MeasurementAlive();
            },
            20000))
            << "the overhaul did not end";
        DeletePendingWindows();
    }

    wxString ResultsPath() const { return accPath.BeforeLast('.') + ".FAR"; }

    testing_support::ShortPollInterval shortPoll;
    testersim::TesterSimulator tester;
    unsigned port = 0;
    Station station;
    testing_support::TempDir work;
    wxString previousCwd;
    wxString accPath;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    DispatchMain* main = nullptr;
};

TEST_P(MainRoad, EndsWithItsBoxesAndLeavesTheMainWindowUsable)
{
    const MainFault& fault = GetParam();
    fault.setUp(*this);
    Open();
    fault.run(*this);

    EXPECT_FALSE(MeasurementAlive());
    EXPECT_TRUE(main->IsEnabled()) << "the window disabler outlived the overhaul";
    EXPECT_FALSE(main->AccFile().IsOk());
    EXPECT_EQ(fault.written, wxFileExists(ResultsPath()));
    EXPECT_EQ(!fault.written, wxFileExists(accPath)) << "the acceptance file";
    EXPECT_FALSE(wxFileExists(work.File(wxFileName(ResultsPath()).GetFullName())))
        << "temporary file left";

    // The station goes on: a second overhaul of the same vehicle runs to its results file.
    tester.Reconnect();
    tester.SetStartStatus(0);
    tester.SetFinal(FinalAnswer::Results());
    wxRemoveFile(ResultsPath());
    if (!wxFileExists(accPath))
        WriteAcceptance();
    ASSERT_TRUE(PumpUntil(loop, [this] { return main->Files().size() == 1; }));
    wxTEST_DIALOG(Execute(), Report(0), Success());
    EXPECT_TRUE(wxFileExists(ResultsPath()));
    EXPECT_FALSE(wxFileExists(accPath));
    EXPECT_TRUE(main->IsEnabled());
}

const ExpectBox kCannotCommunicate(
    "Cannot execute the overhaul!\nThere was an error while communicating with the headlight "
    "tester.",
    "Overhaul error", kErrorBox);

// No answer to "ID": the retry question (the hidden measurement window lends it to the main
// window), answered No, then the main window's own box.
void RetryRefused(MainRoad& r)
{
    wxTEST_DIALOG(r.Execute(),
                  ExpectBox("Unable to talk with the card.\n\nTry again?", "Communication error",
                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO)
                      .Owner(r.main),
                  kCannotCommunicate);
}

const MainFault kMainFaults[] = {
    {"TesterSilentAtId", [](MainRoad& r) { r.tester.Script("ID", Reply::Silence()); },
     RetryRefused,
     false},
    {"TesterHangsUpAtId", [](MainRoad& r) { r.tester.Script("ID", Reply::HangUpAfter(6)); },
     RetryRefused,
     false},
    {"ProtocolOfTheOtherGeneration",
     [](MainRoad& r) {
         testersim::Identity identity;
         identity.protocol = "200";
         r.tester.SetIdentity(identity);
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("Invalid protocol version: \"200\"",
                                 "Headlight tester not compatible", kWarningBox),
                       kCannotCommunicate);
         r.tester.SetIdentity(testersim::Identity());
     },
     false},
    {"TesterBusy", [](MainRoad& r) { r.tester.SetStartStatus(1); },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("Cannot execute the overhaul!\nThe headlight tester is busy. "
                                 "Perhaps there is a overhaul already going on.",
                                 "Overhaul error", kErrorBox));
     },
     false},
    // A start that fails on the line is told as the link failure it is, under the overhaul's
    // caption; no window is shown and nothing is polled for (the tester is told to abort).
    {"TesterSilentAtSt", [](MainRoad& r) { r.tester.Script("ST", Reply::Silence()); },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(), ExpectBox("Connection Timeout!", "Overhaul error", kErrorBox));
         EXPECT_EQ("AB", r.tester.Frames().back().command);
     },
     false},
    // A reply too short to be one is not the tester's refusal "bad data".
    {"TooShortAReplyToSt",
     [](MainRoad& r) {
         r.tester.Script("ST", Reply::Raw("\x02" "FAR\x17" "001\x17" "ER\x03"));
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(), ExpectBox("Wrong answer length!", "Overhaul error", kErrorBox));
         EXPECT_EQ("AB", r.tester.Frames().back().command);
     },
     false},
    {"MalformedAnswerToSt",
     [](MainRoad& r) { r.tester.Script("ST", Reply().WithBody("ST\x17" "ER0\x17" "ER0")); },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("Incorrect message format!", "Overhaul error", kErrorBox));
         EXPECT_EQ("AB", r.tester.Frames().back().command);
     },
     false},
    {"AnotherRefusalOfTheTester", [](MainRoad& r) { r.tester.SetStartStatus(5); },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(), ExpectBox("Error code = 'ER5'", "Overhaul error", kErrorBox));
         EXPECT_EQ("ST", r.tester.Frames().back().command) << "a refusal needs no abort";
     },
     false},
    // Text nobody authenticated: an identification with a line break in it is no record.
    {"IdentificationWithALineBreak",
     [](MainRoad& r) {
         testersim::Identity identity;
         identity.manufacturer = "PEER OPTICS\r\nEsito=R";
         r.tester.SetIdentity(identity);
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(), kCannotCommunicate);
         r.tester.SetIdentity(testersim::Identity());
     },
     false},
    {"ChassisEndingInABackslash",
     [](MainRoad& r) {
         acceptance_testing::AcceptanceFile file(acceptance_testing::Vehicle::Light);
         file.Set("[DatiLibrettoVeicolo]", "Telaio", "ZFA188000001234\\\\");
         ASSERT_TRUE(file.Write(r.accPath));
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("The value of \"Telaio\" in the acceptance file ends in a "
                                 "backslash: the headlight tester would read the field after it "
                                 "as part of it.\n\nUnable to start the overhaul.",
                                 "Overhaul error", kErrorBox));
         EXPECT_EQ("ID", r.tester.Frames().back().command) << "no start sent";
         r.WriteAcceptance();
     },
     false},
    {"TesterHangsUpWhileMeasuring",
     [](MainRoad& r) {
         r.tester.SetMeasuringRounds(1);
         r.tester.SetFinal(FinalAnswer::HangUp());
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("Connection Timeout!", "Communication error", kErrorBox));
     },
     false},
    {"ForgedResults",
     [](MainRoad& r) {
         r.tester.SetFinal(FinalAnswer::Results(std::nullopt, FinalAnswer::Signature::Forged));
     },
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectBox("Signature doesn't match!\n\nThe message may have been altered.",
                                 "Message error", kErrorBox));
     },
     false},
    {"ReportAborted", [](MainRoad&) {},
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(), Report(-1),
                       ExpectBox("Overhaul aborted by user!", "Overhaul aborted", kWarningBox));
     },
     false},
    {"ResultsFileKept", [](MainRoad& r) { WriteBytes(r.ResultsPath(), "old"); },
     [](MainRoad& r) {
         const wxString name = wxFileName(r.ResultsPath()).GetFullName();
         wxTEST_DIALOG(
             r.Execute(), Report(0),
             ExpectBox("Overhaul file \"" + name +
                           "\" already exist, overwrite it?\n\nATTENTION: By selecting to not "
                           "overwrite the file, the acquired data will be lost!",
                       "Error writing overhaul data", wxYES_NO | wxICON_EXCLAMATION, wxID_NO),
             ExpectBox("Unable to write overhaul data: the file \"" + name +
                           "\" already exist.\nOverhaul aborted.",
                       "Error writing overhaul data", kErrorBox));
         EXPECT_EQ("old", ReadBytes(r.ResultsPath()));
         wxRemoveFile(r.ResultsPath());
     },
     false},
    // The file was read at the start: the results are written, and only its deletion warns.
    {"AcceptanceFileRemovedWhileRunning", [](MainRoad&) {},
     [](MainRoad& r) {
         wxTEST_DIALOG(r.Execute(),
                       ExpectModalThen<dlgReport>(0, [&r] { wxRemoveFile(r.accPath); }),
                       ExpectBox("Can't delete acceptance file from disc!", "Overhaul warning",
                                 kWarningBox),
                       Success());
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Faults, MainRoad, ::testing::ValuesIn(kMainFaults),
                         [](const ::testing::TestParamInfo<MainFault>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
