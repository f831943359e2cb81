// The measurement window under a real close key (XTEST) with a window manager on the display. The
// window has no close box, yet the window manager still offers to close it: that must never end
// the overhaul unasked and leave the tester measuring.
#include <gtest/gtest.h>
#include <vector>

#include "support/real_keys.h"
#include "tests/app/dispatch_fixture.h"

using namespace app_testing;
using testing_support::PressKey;
using testing_support::RealBoxAnswer;
using testing_support::WaitForFocusInside;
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
            TAVO_CANNOT_RUN("the display's own window manager may bind another key than Alt+F4 "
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
                PumpUntil(loop, [&] { return asked || !Measuring(); }, 5000);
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
        ASSERT_TRUE(PumpUntil(loop, [&] { return !answer.Boxes().empty(); }, 5000))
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

}  // namespace
