// The report dialog under real key presses (XTEST) with a window manager on the display: Escape
// and the window manager's close request must never confirm the results.
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <wx/image.h>

#include "report/dlgreport.h"
#include "support/box_expect.h"
#include "support/pump.h"
#include "support/real_keys.h"
#include "support/sample_records.h"

using app_testing::ExpectBox;
using samples::Overhaul;
using testing_support::PressKey;
using testing_support::PumpActiveUntil;
using testing_support::ShowModalAndDo;
using testing_support::WaitForFocusInside;
using testing_support::WindowManager;

namespace {

// The abort question answered with `answer`; `asked` records that it came.
class AbortQuestion : public ExpectBox {
public:
    AbortQuestion(int answer, bool& asked)
        : ExpectBox("Are you sure you want to abort the overhaul?\nThe data acquired will be lost!",
                    "Overhaul abort", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, answer),
          m_asked(&asked)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        *m_asked = true;
        return ExpectBox::OnInvoked(box);
    }

private:
    bool* m_asked;
};

class ReportKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_manager.Missing().empty())
            GTEST_SKIP() << m_manager.Missing();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }

    // Presses the key in the shown dialog and answers the question that must follow.
    bool PressAndAnswer(wxDialog& dialog, const std::string& key, int answer)
    {
        bool asked = false;
        wxTEST_DIALOG(
            {
                WaitForFocusInside(dialog);
                PressKey(key);
                PumpActiveUntil([&] { return asked || !dialog.IsModal(); }, 3000);
            },
            AbortQuestion(answer, asked));
        return asked;
    }

    WindowManager m_manager;
};

// Escape, and Alt+F4 (the close request of openbox's own key bindings): the question each time,
// No keeps the dialog, Yes ends it with -1.
TEST_F(ReportKeys, EscapeAndTheCloseKeyAskTheAbortQuestion)
{
    for (const char* key : {"Escape", "alt+F4"}) {
        SCOPED_TRACE(key);
        if (std::string(key) == "alt+F4" && !m_manager.Ours()) {
            std::cout << "alt+F4 not pressed: the display's own window manager may bind another "
                         "key to close\n";
            continue;
        }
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
}

}  // namespace
