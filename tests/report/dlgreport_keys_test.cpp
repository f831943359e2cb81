// The report dialog under real key presses (XTEST) with a window manager on the display: Escape
// and the window manager's close request must never confirm the results.
#include <gtest/gtest.h>
#include <string>
#include <wx/image.h>

#include "report/dlgreport.h"
#include "support/box_expect.h"
#include "support/pump.h"
#include "support/real_keys.h"
#include "support/sample_records.h"
#include "support/test_support.h"

using app_testing::AbortQuestion;
using samples::Overhaul;
using testing_support::PressKey;
using testing_support::PumpActiveUntil;
using testing_support::ShowModalAndDo;
using testing_support::WaitForFocusInside;
using testing_support::WindowManager;

namespace {

class ReportKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_manager.Missing().empty())
            TAVO_CANNOT_RUN(m_manager.Missing());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }

    // Presses the key in the shown dialog and answers the question that must follow.
    bool PressAndAnswer(wxDialog& dialog, const std::string& key, int answer)
    {
        bool asked = false;
        wxTEST_DIALOG(
            {
                EXPECT_TRUE(WaitForFocusInside(dialog)) << "the keyboard focus is not inside";
                PressKey(key);
                PumpActiveUntil([&] { return asked || !dialog.IsModal(); }, 3000);
            },
            AbortQuestion(answer, asked));
        return asked;
    }

    // The key brings the question each time: No keeps the dialog, Yes ends it with -1.
    void KeyAsksTheAbortQuestion(const std::string& key)
    {
        Overhaul o;
        dlgReport dialog(nullptr, &o.vehicle, &o.device, &o.results);
        bool askedFirst = false, openAfterNo = false, askedAgain = false;
        const int result = ShowModalAndDo(dialog, [&] {
            askedFirst = PressAndAnswer(dialog, key, wxID_NO);
            openAfterNo = dialog.IsModal() && dialog.IsShown();
            askedAgain = PressAndAnswer(dialog, key, wxID_YES);
        });
        EXPECT_TRUE(askedFirst) << "the key ended the dialog with " << result;
        EXPECT_TRUE(openAfterNo);
        EXPECT_TRUE(askedAgain);
        EXPECT_EQ(-1, result);
    }

    WindowManager m_manager;
};

TEST_F(ReportKeys, EscapeAsksTheAbortQuestion)
{
    KeyAsksTheAbortQuestion("Escape");
}

// Alt+F4 is the close request of openbox's own key bindings.
TEST_F(ReportKeys, TheCloseKeyAsksTheAbortQuestion)
{
    if (!m_manager.Ours())
        TAVO_CANNOT_RUN("the display's own window manager may bind another key than Alt+F4 "
                        "to close");
    KeyAsksTheAbortQuestion("alt+F4");
}

}  // namespace
