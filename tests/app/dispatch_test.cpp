// Execute and the end of an overhaul, seen from the main window: which file is taken, the boxes
// before the measurement window shows, and what each outcome does to the acceptance file.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>

#include "measurement/endmeasureevent.h"
#include "support/box_expect.h"
#include "tests/app/acc_fixture.h"
#include "tests/app/main_window.h"

using namespace app_testing;
using testing_support::WriteBytes;

namespace {

const long kErrorBox = wxOK | wxICON_ERROR;

wxString AccName(int n)
{
    return wxString::Format("%s%06d.ACC", YearPrefix(), n);
}

class Dispatch : public testing::Test {
protected:
    // A main window on the station's folder; the settings add `more` to the file.
    void Open(const std::string& more = std::string())
    {
        station.WriteIni(station.Far(), more);
        EXPECT_NO_DIALOG(main = station.OpenDispatch());
        main->WatchDestruction(&destroyed);
    }
    void TearDown() override
    {
        if (!destroyed)
            main->Destroy();
        DeletePendingWindows();
    }
    // The end event as the measurement window queues it, then the loop runs it.
    void End(int outcome)
    {
        wxEndMeasureEvent event(outcome);
        main->GetEventHandler()->AddPendingEvent(event);
        DeletePendingWindows();
    }

    Station station;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    DispatchMain* main = nullptr;
    bool destroyed = false;
};

TEST_F(Dispatch, ExecuteWithoutAChosenRowDoesNothing)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "P2", "C2");
    Open();
    EXPECT_NO_DIALOG(main->ClickExec());
    EXPECT_FALSE(main->AccFile().IsOk());
}

TEST_F(Dispatch, AFileThatCannotBeLoadedShowsTheManagersText)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    Open();
    const wxString path = station.FarFile(AccName(1));
    ASSERT_TRUE(wxRemoveFile(path));
    wxTEST_DIALOG(main->ClickExec(),
                  ExpectBox(wxString::Format("Error opening the file \"%s\"!", path),
                            "Overhaul error", kErrorBox));
    EXPECT_EQ(main->AccFile().GetFullPath(), path);
}

TEST_F(Dispatch, AnInvalidFileShowsTheFirstErrorAndStaysListed)
{
    // One file is taken whatever the selection; this one lacks most of its sections.
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    Open();
    wxString shown;
    class CaptureBox : public wxExpectModalBase<wxMessageDialog, CaptureBox> {
    public:
        explicit CaptureBox(wxString* text) : m_text(text) {}

    protected:
        int OnInvoked(wxMessageDialog* dlg) const override
        {
            *m_text = dlg->GetMessage();
            EXPECT_EQ(dlg->GetTitle(), "Acceptance file not valid");
            return wxID_OK;
        }

    private:
        wxString* m_text;
    };
    wxTEST_DIALOG(main->ClickExec(), CaptureBox(&shown));
    EXPECT_TRUE(shown.StartsWith("Error validating the acceptance file, unable to perform this "
                                 "overhaul.\nBelow is a more detailed description of the "
                                 "encountered error:\n\n"))
        << shown;
    EXPECT_GT(shown.length(), 110u) << "the validator's own text follows";
    EXPECT_TRUE(wxFileExists(station.FarFile(AccName(1))));
}

TEST_F(Dispatch, OutcomeZeroDeletesTheAcceptanceFileAndReportsSuccess)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    Open();
    main->SetAccFile(station.FarFile(AccName(1)));
    wxTEST_DIALOG(End(END_MEASURE_WRITTEN),
                  ExpectBox("Overhaul successfully completed. Data has been written to the disc!",
                            "Overhaul completed", wxOK | wxICON_INFORMATION));
    EXPECT_FALSE(wxFileExists(station.FarFile(AccName(1))));
    EXPECT_FALSE(main->AccFile().IsOk());
    EXPECT_FALSE(destroyed);
}

TEST_F(Dispatch, OutcomeZeroWithAutoCloseEndsTheProgramWithoutABox)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    Open("[Options]\nAutoCloseOnEnd=1\n");
    main->SetAccFile(station.FarFile(AccName(1)));
    EXPECT_NO_DIALOG(End(END_MEASURE_WRITTEN));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(wxFileExists(station.FarFile(AccName(1))));
}

TEST_F(Dispatch, AnUndeletableAcceptanceFileWarnsThenSucceeds)
{
    // A folder of that name cannot be deleted as a file, whoever runs the test.
    const wxString path = station.FarFile(AccName(1));
    ASSERT_TRUE(wxMkdir(path));
    WriteBytes(path + "/inside", "x");
    Open();
    main->SetAccFile(path);
    wxTEST_DIALOG(End(END_MEASURE_WRITTEN),
                  ExpectBox("Can't delete acceptance file from disc!", "Overhaul warning",
                            wxOK | wxICON_EXCLAMATION),
                  ExpectBox("Overhaul successfully completed. Data has been written to the disc!",
                            "Overhaul completed", wxOK | wxICON_INFORMATION));
    EXPECT_TRUE(wxDirExists(path));
    EXPECT_FALSE(main->AccFile().IsOk());
}

TEST_F(Dispatch, OtherOutcomesKeepTheAcceptanceFile)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    Open();
    const wxString path = station.FarFile(AccName(1));

    main->SetAccFile(path);
    wxTEST_DIALOG(End(END_MEASURE_NOT_CONFIRMED),
                  ExpectBox("Overhaul aborted by user!", "Overhaul aborted",
                            wxOK | wxICON_EXCLAMATION));
    EXPECT_FALSE(main->AccFile().IsOk());

    for (int outcome : {END_MEASURE_FAILED, END_MEASURE_NOT_WRITTEN}) {
        main->SetAccFile(path);
        EXPECT_NO_DIALOG(End(outcome));
        EXPECT_FALSE(main->AccFile().IsOk()) << "outcome " << outcome;
    }
    EXPECT_TRUE(wxFileExists(path));
}

}  // namespace
