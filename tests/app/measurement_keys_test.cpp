// The measurement window and the boxes the program raises by itself, under real keys (XTEST) with
// a window manager on the display. The window that holds the keyboard must always be the one on
// top: a key must never reach a window lying under another, and after a box the keyboard goes
// back to the window the operator was working in.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/dlgabout.h"
#include "app/dlgdevicedata.h"
#include "app/dlgsetup.h"
#include "measurement/dlgnotes.h"
#include "support/real_keys.h"
#include "tests/app/dispatch_fixture.h"

using namespace app_testing;
using testing_support::KeysAndTop;
using testing_support::PressKey;
using testing_support::PumpActiveUntil;
using testing_support::RealBoxAnswer;
using testing_support::ShowModalAndDo;
using testing_support::WaitForFocusInside;
using testing_support::WaitForKeysOnTop;
using testing_support::WindowManager;

namespace {

class MeasurementKeys : public DispatchRoad {
protected:
    void SetUp() override
    {
        if (!m_manager.Missing().empty())
            TAVO_CANNOT_RUN(m_manager.Missing());
        // Alt+F4 is the close request of openbox's own key bindings.
        if (!m_manager.Ours())
            TAVO_CANNOT_RUN(
                "the display's own window manager may bind another key than Alt+F4 "
                "to close");
        DispatchRoad::SetUp();
        tester.SetMeasuringRounds(1000000);
        Open(PortSetting());
        // Seen before the main window's own handler, which takes it from there.
        main->Bind(wxEVT_END_MEASURE, [this](wxEndMeasureEvent& e) {
            ends.push_back(e.GetOutcome());
            e.Skip();
        });
    }

    size_t Polls() const
    {
        size_t polls = 0;
        for (const testersim::ReceivedFrame& frame : tester.Frames())
            polls += frame.command == "FN";
        return polls;
    }

    // Presses Alt+F4 in the measurement window; true when Abort's question came, answered so.
    bool CloseKeyAnswered(frmMeasurement& window, int answer)
    {
        bool asked = false;
        wxTEST_DIALOG(
            {
                EXPECT_TRUE(WaitForFocusInside(window)) << "the focus is not in the window";
                PressKey("alt+F4");
                PumpUntil(
                    loop, [&] { return asked || !Measuring(); }, 5000);
            },
            AbortQuestion(answer, asked));
        return asked;
    }

    WindowManager m_manager;
    std::vector<int> ends;  // the outcomes the main window was told, in order
};

// The window takes the keyboard when it opens and again when the question closes, with no click
// into it: Alt+F4 asks at once, and again after No. No keeps the overhaul and the polls go on;
// Yes tells the tester ("AB") and ends the overhaul as a confirmed Abort does, and the main window
// handles that end once.
TEST_F(MeasurementKeys, TheCloseKeyAsksAbortsQuestion)
{
    // Execute pressed on the keyboard, as an operator may.
    main->Select(0);
    ASSERT_TRUE(WaitForFocusInside(*main));
    main->Exec()->SetFocus();
    PressKey("Return");
    ASSERT_TRUE(PumpUntil(loop, [&] { return Measuring(); }));
    frmMeasurement* window = MeasurementWindow();
    ASSERT_NE(window, nullptr) << "the overhaul did not start";
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsShownOnScreen() && Polls() >= 2; }));

    {
        // The question on the screen, answered with Return (No, its default) as the operator
        // does: the keyboard leaves the window for the box and must come back when it closes.
        RealBoxAnswer answer("Return");
        EXPECT_TRUE(WaitForFocusInside(*window)) << "the window opened without the keyboard";
        PressKey("alt+F4");
        // The box runs its own loop inside the key's handling: once the loop is back, it is closed.
        ASSERT_TRUE(PumpUntil(
            loop, [&] { return !answer.Boxes().empty(); }, 5000))
            << "Alt+F4 brought no question";
        ASSERT_EQ(1u, answer.Boxes().size());
        const RealBoxAnswer::Box& box = answer.Boxes()[0];
        EXPECT_EQ("Are you sure you want to abort the overhaul?\nThe data acquired will be lost!",
                  box.message);
        EXPECT_EQ("Overhaul abort", box.caption);
        EXPECT_TRUE(box.active) << "the question did not take the keyboard";
    }
    const size_t polls = Polls();
    EXPECT_TRUE(PumpUntil(loop, [&] { return Polls() >= polls + 3; })) << "the polls stopped";
    EXPECT_EQ(window, MeasurementWindow()) << "No did not keep the window";
    EXPECT_TRUE(ends.empty());

    ASSERT_TRUE(CloseKeyAnswered(*window, wxID_YES));
    RunUntilEnabled();
    EXPECT_EQ("AB", tester.Frames().back().command);
    EXPECT_EQ(std::vector<int>{END_MEASURE_FAILED}, ends);
    EXPECT_FALSE(main->AccFile().IsOk());
    EXPECT_TRUE(wxFileExists(path)) << "the acceptance file stays";
    const wxString results = AccName(1).BeforeLast('.') + ".FAR";
    EXPECT_FALSE(wxFileExists(station.FarFile(results)));
    EXPECT_FALSE(wxFileExists(station.Dir().File(results))) << "a temporary file was left";
}

const wxString kListingCaption = "Error listing acceptance files";
const wxString kReportTitle = "Overhaul report";
const wxString kAbortCaption = "Overhaul abort";
const wxString kOverwriteCaption = "Error writing overhaul data";
const wxString kSuccessCaption = "Overhaul completed";

// The folder holds a pair of files with one plate, so every listing (any change in the folder)
// raises the duplicate box. Every listing box is answered with Return once it holds the keyboard
// on top of the display.
class ListingBoxes : public MeasurementKeys {
protected:
    void SetUp() override
    {
        MeasurementKeys::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        main->CreateWatcherIfNecessary();
        wxTEST_DIALOG(
            {
                for (int n : {2, 3})
                    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(n), "FIAT", "DU123PL", "X");
                ASSERT_TRUE(PumpUntil(loop, [&] { return main->Files().size() == 3; }));
                ASSERT_TRUE(PumpUntil(loop, [&] { return !main->ListingPending(); }));
            },
            ExpectBox("There are one or more duplicate plate numbers!", kListingCaption,
                      wxOK | wxICON_ERROR));
        m_answer = std::make_unique<RealBoxAnswer>("Return");
        m_answer->Answer(kListingCaption, "Return");
    }

    // A change in the folder raises a listing box over the window titled `title`, which must hold
    // the keyboard on top before the box, and again once the box is answered.
    void ListingBoxOver(const wxString& title)
    {
        SCOPED_TRACE("a listing box over \"" + title.ToStdString() + "\"");
        EXPECT_TRUE(WaitForKeysOnTop(title)) << "before the box: " << KeysAndTop();
        const size_t boxes = m_answer->Boxes().size();
        testing_support::WriteBytes(station.FarFile(wxString::Format("note%d.txt", ++m_notes)), "");
        ASSERT_TRUE(PumpActiveUntil([&] {
            return m_answer->Boxes().size() > boxes && !main->ListingPending();
        })) << "no listing box came";
        EXPECT_EQ(kListingCaption, m_answer->Boxes()[boxes].caption);
        EXPECT_TRUE(WaitForKeysOnTop(title)) << "after the box: " << KeysAndTop();
    }

    // Alt+Tab, as an operator coming back from another program does: the window manager may
    // hand the keyboard to a window under the one titled `title`, which must take it back at
    // once and stay on top.
    void AltTabOver(const wxString& title)
    {
        SCOPED_TRACE("Alt+Tab over \"" + title.ToStdString() + "\"");
        EXPECT_TRUE(WaitForKeysOnTop(title)) << "before Alt+Tab: " << KeysAndTop();
        PressKey("alt+Tab");
        EXPECT_TRUE(testing_support::WindowManagerCaughtUp());
        EXPECT_TRUE(WaitForKeysOnTop(title)) << "after Alt+Tab: " << KeysAndTop();
    }

    // Execute pressed on the keyboard, on the row of the overhaul's own file; the window shown.
    frmMeasurement* ExecuteWithTheKeyboard()
    {
        for (long row = 0; row < main->List()->GetItemCount(); ++row)
            if (main->Files()[row] == path)
                main->Select(row);
        EXPECT_TRUE(main->Exec()->IsEnabled());
        EXPECT_TRUE(WaitForFocusInside(*main));
        main->Exec()->SetFocus();
        PressKey("Return");
        EXPECT_TRUE(PumpUntil(loop, [&] { return Measuring(); })) << "the overhaul did not start";
        frmMeasurement* window = MeasurementWindow();
        if (window) {
            EXPECT_TRUE(PumpUntil(loop, [&] { return window->IsShownOnScreen() && Polls() >= 2; }));
        }
        return window;
    }

    // The road of an overhaul whose results file exists already, on the keyboard alone:
    // Execute, Alt+F4 and No (Return) to Abort's question, then Return to the report (OK), to
    // the overwrite question (Yes) and to the success box. `atEach` runs over each window of the
    // road: the measurement window (before Alt+F4 and after the question) and each dialog
    // before its key.
    void Road(const std::function<void(const wxString&)>& atEach)
    {
        testing_support::WriteBytes(station.FarFile(FarName()), "older results\n");
        // Its listing (and box) before Execute: a listing ends the list's selection.
        ASSERT_TRUE(PumpUntil(
            loop, [&] { return m_answer->Boxes().size() == 1 && !main->ListingPending(); }));
        for (const wxString& title :
             {kAbortCaption, kReportTitle, kOverwriteCaption, kSuccessCaption})
            m_answer->Answer(title, "Return", [atEach, title] { atEach(title); });
        frmMeasurement* window = ExecuteWithTheKeyboard();
        ASSERT_NE(window, nullptr);
        atEach(window->GetTitle());

        PressKey("alt+F4");
        ASSERT_TRUE(PumpUntil(
            loop, [&] { return OtherDialogs().size() == 1; }, 10000))
            << "Alt+F4 brought no question";
        EXPECT_EQ(window, MeasurementWindow()) << "No did not keep the overhaul";
        EXPECT_TRUE(WaitForKeysOnTop(window->GetTitle())) << "after the question: " << KeysAndTop();
        atEach(window->GetTitle());

        tester.SetMeasuringRounds(0);
        RunUntilEnabled();
        EXPECT_EQ((std::vector<wxString>{kAbortCaption, kReportTitle, kOverwriteCaption,
                                         kSuccessCaption}),
                  OtherDialogs());
        EXPECT_NE("older results\n", testing_support::ReadBytes(station.FarFile(FarName())));
        EXPECT_FALSE(wxFileExists(path));
        EXPECT_EQ(std::vector<int>{END_MEASURE_WRITTEN}, ends);
    }

    // Every dialog answered must have held the keyboard on top when its key was pressed. A box
    // the program raises by itself (a listing's, the end of an overhaul) may come up between the
    // key pressed for the dialog under it and the key's delivery, and take it as it would take
    // an operator's: that box was not answered, and the dialog under it is answered again.
    void TearDown() override
    {
        if (m_answer) {
            for (const RealBoxAnswer::Box& box : m_answer->Boxes())
                EXPECT_TRUE(box.active || !box.tookKeyOf.empty())
                    << box.caption << " took a key without holding the keyboard; what the "
                    << "dialogs saw:\n"
                    << m_answer->Record();
        }
        MeasurementKeys::TearDown();
    }

    // The dialogs answered other than the listing boxes (the changes an overhaul makes in the
    // folder raise some more of those), in the order they came.
    std::vector<wxString> OtherDialogs() const
    {
        std::vector<wxString> captions;
        for (const RealBoxAnswer::Box& box : m_answer->Boxes())
            if (box.caption != kListingCaption)
                captions.push_back(box.caption);
        return captions;
    }

    wxString FarName() const { return AccName(1).BeforeLast('.') + ".FAR"; }

    // Made once the folder's first box is answered.
    std::unique_ptr<RealBoxAnswer> m_answer;

private:
    int m_notes = 0;
};

// The tester's results arrive while a listing box is up: the report waits until the box is
// answered, so the Return meant for the box cannot confirm a report the operator has not seen.
// Then the report comes on top with the keyboard, and its own Return writes the results.
TEST_F(ListingBoxes, TheReportWaitsForTheBoxOverTheMeasurementWindow)
{
    bool first = true;
    m_answer->Answer(kListingCaption, "Return", [&] {
        if (!first)
            return;
        first = false;
        tester.SetMeasuringRounds(0);
        // Long enough for many polls: no report may open under the box meanwhile.
        PumpActiveUntil([&] { return m_answer->Boxes().size() > 1; }, 1500);
        EXPECT_EQ(std::vector<wxString>{}, OtherDialogs())
            << "a window opened while the box was up";
        EXPECT_TRUE(WaitForKeysOnTop(kListingCaption)) << KeysAndTop();
        EXPECT_FALSE(wxFileExists(station.FarFile(FarName())));
    });
    m_answer->Answer(kReportTitle, "Return");
    m_answer->Answer(kSuccessCaption, "Return");
    frmMeasurement* window = ExecuteWithTheKeyboard();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WaitForKeysOnTop(window->GetTitle())) << KeysAndTop();

    testing_support::WriteBytes(station.FarFile("note.txt"), "");
    RunUntilEnabled();
    EXPECT_EQ((std::vector<wxString>{kReportTitle, kSuccessCaption}), OtherDialogs());
    EXPECT_TRUE(wxFileExists(station.FarFile(FarName())));
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_EQ(std::vector<int>{END_MEASURE_WRITTEN}, ends);
}

// A listing box over each window of an overhaul's road, the boxes among them: the box holds the
// keyboard on top, and once it is answered the window under it holds the keyboard on top again.
// After the box over the measurement window, Alt+F4 asks Abort's question with no click.
TEST_F(ListingBoxes, EveryWindowOfTheRoadHoldsTheKeyboardAgainAfterTheBox)
{
    Road([this](const wxString& title) { ListingBoxOver(title); });
}

// Alt+Tab over each window of the road, as an operator coming back from another program does:
// the window manager hands the keyboard to the disabled main window (the measurement window is
// kept out of its cycle) or to a box under another box, and the window in use must take it back
// at once. After Alt+Tab over the measurement window, Alt+F4 asks Abort's question with no click.
TEST_F(ListingBoxes, AltTabLeavesTheKeyboardOnTheWindowInUse)
{
    // Over the listing boxes raised here (not those the overhaul's own changes raise): a box
    // over a box.
    bool over = false;
    m_answer->Answer(kListingCaption, "Return", [&] {
        if (over)
            AltTabOver(kListingCaption);
    });
    Road([&](const wxString& title) {
        over = true;
        ListingBoxOver(title);
        over = false;
        AltTabOver(title);
    });
}

// The dialogs an operator opens outside an overhaul, and the notes dialog, under a listing box
// and after Alt+Tab.
TEST_F(ListingBoxes, TheDialogsHoldTheKeyboardAgainAfterTheBox)
{
    wxString note;
    const std::vector<std::pair<const char*, std::function<wxDialog*()>>> dialogs = {
        {"settings", [&] { return static_cast<wxDialog*>(main->Setup()); }},
        {"connection test",
         [&] { return new dlgDeviceData(main, "MAKER", "MODEL", "SN1", "1.0", "001"); }},
        {"about box", [&] { return new dlgAbout(main); }},
        {"notes",
         [&] { return new dlgNotes(main, wxArrayString(1, "Pitch entered by hand"), &note); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        wxDialog* dialog = make();
        ShowModalAndDo(*dialog, [&] {
            ListingBoxOver(dialog->GetTitle());
            AltTabOver(dialog->GetTitle());
            dialog->EndModal(wxID_CANCEL);
        });
        if (dialog != static_cast<wxDialog*>(main->Setup()))
            delete dialog;
        EXPECT_TRUE(WaitForFocusInside(*main));
    }
    EXPECT_EQ(std::vector<wxString>{}, OtherDialogs());
}

}  // namespace
