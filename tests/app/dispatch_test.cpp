// Execute and the end of an overhaul, seen from the main window: which file is taken, the boxes
// before the measurement window shows, and what each outcome does to the acceptance file.
#include <gtest/gtest.h>
#include <wx/choice.h>

#include "tests/app/dispatch_fixture.h"
#include "tests/app/setup_dialog.h"

using namespace app_testing;
using testing_support::WriteBytes;

namespace {

TEST_F(Dispatch, ExecuteWithoutAChosenRowDoesNothing)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "P2", "C2");
    Open();
    EXPECT_NO_DIALOG(main->ClickExec());
    EXPECT_FALSE(main->AccFile().IsOk());
}

TEST_F(Dispatch, ExecuteListsAChangeThatWaitsForItsListingFirst)
{
    // The chosen row's plate arrives in the other file just before Execute: the pause before
    // the listing must not let the duplicate start.
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "P2", "C2");
    Open();
    main->CreateWatcherIfNecessary();
    main->Select(0);
    ASSERT_TRUE(main->Exec()->IsEnabled());
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "P1", "C2");
    ASSERT_TRUE(PumpUntil(loop, [this] { return main->ListingPending(); }));
    wxTEST_DIALOG(main->ClickExec(), ExpectBox("There are one or more duplicate plate numbers!",
                                               "Error listing acceptance files", kErrorBox));
    EXPECT_FALSE(main->AccFile().IsOk());
    EXPECT_FALSE(main->Exec()->IsEnabled());
    EXPECT_FALSE(main->ListingPending());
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

// The duplicate box of a re-listing, answered once `meanwhile` has run while it is up.
class ListingBoxThen : public wxExpectModalBase<wxMessageDialog, ListingBoxThen> {
public:
    explicit ListingBoxThen(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), "There are one or more duplicate plate numbers!");
        EXPECT_EQ(dlg->GetTitle(), "Error listing acceptance files");
        m_meanwhile();
        return wxID_OK;
    }

private:
    std::function<void()> m_meanwhile;
};

TEST_F(Dispatch, AutoCloseWhileAReListingBoxIsUpWaitsForItThenListsNoMore)
{
    // A duplicate pair beside the overhaul's file; the results file arriving re-lists, and the end
    // of the overhaul reaches the window while that listing's box is still up.
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "P1", "C2");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(3), "F", "P3", "C3");
    station.WriteIni(station.Far(), "[Options]\nAutoCloseOnEnd=1\n");
    wxTEST_DIALOG(main = station.OpenDispatch(),
                  ExpectBox("There are one or more duplicate plate numbers!",
                            "Error listing acceptance files", kErrorBox));
    main->WatchDestruction(&destroyed);
    main->CreateWatcherIfNecessary();
    const wxString acc = station.FarFile(AccName(3));
    main->SetAccFile(acc);

    bool boxUp = false;
    bool deletedUnderTheBox = false;
    wxTEST_DIALOG(
        {
            WriteBytes(station.FarFile(AccName(3).BeforeLast('.') + ".FAR"), "[ProvaFari]\r\n");
            EXPECT_TRUE(PumpUntil(loop, [&] { return boxUp; }));
        },
        ListingBoxThen([&] {
            boxUp = true;
            End(END_MEASURE_WRITTEN);  // the box's own loop runs the event and the idle pass
            deletedUnderTheBox = destroyed;
            EXPECT_FALSE(wxFileExists(acc));
        }));
    ASSERT_FALSE(deletedUnderTheBox) << "the window went while its listing's box was up";

    // Then it closes by itself, with no other box.
    EXPECT_NO_DIALOG(EXPECT_TRUE(PumpUntil(loop, [&] {
        DeletePendingWindows();
        return destroyed;
    })));
    EXPECT_FALSE(wxFileExists(acc));
}

TEST_F(Dispatch, NoListingOrBoxOnceTheWindowBeganToClose)
{
    // Closed at the end of an overhaul, or by its close box: the watcher may still deliver
    // before the window is gone.
    for (bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "end of the overhaul");
        Station here;
        WriteAcc(here.Dir(), "DIR_FAR/" + AccName(1), "F", "P1", "C1");
        WriteAcc(here.Dir(), "DIR_FAR/" + AccName(2), "F", "P1", "C2");
        WriteAcc(here.Dir(), "DIR_FAR/" + AccName(3), "F", "P3", "C3");
        here.WriteIni(here.Far(), "[Options]\nAutoCloseOnEnd=1\n");
        DispatchMain* window = nullptr;
        wxTEST_DIALOG(window = here.OpenDispatch(),
                      ExpectBox("There are one or more duplicate plate numbers!",
                                "Error listing acceptance files", kErrorBox));
        bool gone = false;
        window->WatchDestruction(&gone);
        window->SetAccFile(here.FarFile(AccName(3)));
        if (byCloseBox) {
            window->Close(true);
        } else {
            wxEndMeasureEvent event(END_MEASURE_WRITTEN);
            window->GetEventHandler()->ProcessEvent(event);
        }
        ASSERT_FALSE(gone);
        EXPECT_NO_DIALOG(window->ListAcceptanceFiles());
        EXPECT_EQ(window->List()->GetItemCount(), 3) << "the list as it was";
        DeletePendingWindows();
        EXPECT_TRUE(gone);
    }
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

TEST_F(DispatchRoad, ExecuteRunsTheOverhaulAndDeletesTheAcceptanceFile)
{
    Open(PortSetting());
    ExecuteAndConfirm();
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(wxFileExists(station.FarFile(AccName(1).BeforeLast('.') + ".FAR")));
    EXPECT_FALSE(main->AccFile().IsOk());
}

TEST_F(DispatchRoad, RefusalsAndAFailedStartLeaveNoWindowAndTheFile)
{
    Open(PortSetting());
    const struct {
        int digit;
        const char* message;
    } refusals[] = {
        {1, "Cannot execute the overhaul!\nThe headlight tester is busy. Perhaps there is a "
            "overhaul already going on."},
        {3, "Cannot execute the overhaul!\nThe headlight tester reported that an overhaul is "
            "already underway."},
        {7, "Cannot execute the overhaul!\nThe headlight tester reported bad data in overhaul "
            "request."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.digit);
        tester.SetStartStatus(r.digit);
        wxTEST_DIALOG(main->ClickExec(), ExpectBox(r.message, "Overhaul error", kErrorBox));
        DeletePendingWindows();
        EXPECT_FALSE(Measuring());
        EXPECT_TRUE(main->IsEnabled());
        EXPECT_FALSE(main->AccFile().IsOk());
    }

    // The tester does not answer the identification and the operator gives up. The question
    // belongs to the measurement window, still hidden: the framework hangs it on the main window.
    tester.SetStartStatus(0);
    tester.Script("ID", testersim::Reply::Silence());
    wxTEST_DIALOG(main->ClickExec(),
                  ExpectBox("Unable to talk with the card.\n\nTry again?", "Communication error",
                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO)
                      .Owner(main),
                  ExpectBox("Cannot execute the overhaul!\nThere was an error while "
                            "communicating with the headlight tester.",
                            "Overhaul error", kErrorBox));
    DeletePendingWindows();
    EXPECT_FALSE(Measuring());
    EXPECT_TRUE(wxFileExists(path));
}

// An operator's name that the INI reader turns into two lines would reach the results file so:
// the file is refused before anything starts, the box naming the section and the key.
TEST_F(DispatchRoad, AValueThatReadsAsTwoLinesIsRefusedBeforeTheStart)
{
    acceptance_testing::AcceptanceFile file(acceptance_testing::Vehicle::Light);
    file.Set("[Prenotazione]", "Operatore", "ROSSI MARIO\\nEsito=R");
    ASSERT_TRUE(file.Write(path));
    Open(PortSetting());
    wxTEST_DIALOG(main->ClickExec(),
                  ExpectBox("Error validating the acceptance file, unable to perform this "
                            "overhaul.\nBelow is a more detailed description of the encountered "
                            "error:\n\nError in section [Prenotazione]: value of field "
                            "'Operatore' holds a control character once read.",
                            "Acceptance file not valid", kErrorBox));
    DeletePendingWindows();
    EXPECT_FALSE(Measuring());
    EXPECT_TRUE(tester.Frames().empty()) << "nothing sent to the tester";
    EXPECT_TRUE(wxFileExists(path));
    EXPECT_FALSE(wxFileExists(station.FarFile(AccName(1).BeforeLast('.') + ".FAR")));
}

TEST_F(DispatchRoad, TheNextExecuteUsesThePortJustSaved)
{
    // The stored port has nothing on it; the operator picks the tester's in the settings.
    testersim::PortClaim nothing;
    const unsigned empty = nothing.ClaimFree();
    ASSERT_NE(0u, empty);
    ASSERT_TRUE(WriteBytes(nothing.EntryPath(), "not a device"));
    Open("[Communication]\nCOMPort=" + std::to_string(empty) + "\n");

    dlgSetupClass* setup = main->Setup();
    const int saved = RunModal(*setup, [&] {
        wxChoice* choice = nullptr;
        for (wxWindow* child : setup->GetChildren())
            if (!choice)
                choice = wxDynamicCast(child, wxChoice);
        ASSERT_NE(nullptr, choice);
        const int entry = choice->FindString(wxString::Format("Serial port COM%u", port));
        ASSERT_NE(wxNOT_FOUND, entry);
        choice->SetSelection(entry);
        Click(wxDynamicCast(setup->FindWindow(wxID_SAVE), wxButton));
    });
    EXPECT_EQ(-1, saved);
    EXPECT_EQ(port, setup->COMPort);

    ExecuteAndConfirm();
    EXPECT_FALSE(tester.Frames().empty());
    EXPECT_FALSE(wxFileExists(path));
}

}  // namespace
