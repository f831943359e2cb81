// The settings dialog and the about box under real key presses (XTEST), with a window manager
// on the display: the keyboard focus must be inside the dialog every time it shows.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "app/dlgabout.h"
#include "support/real_keys.h"
#include "support/test_support.h"
#include "tests/app/setup_dialog.h"

using app_testing::TestSetup;
using testing_support::PressKey;
using testing_support::ReadBytes;
using testing_support::ShowModalAndDo;
using testing_support::TempDir;
using testing_support::WaitForFocusInside;
using testing_support::WindowManager;
using testing_support::WriteBytes;

namespace {

class DialogKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_manager.Missing().empty())
            TAVO_CANNOT_RUN(m_manager.Missing());
        // The operator opens the dialogs from the main window, which has the focus before.
        m_main = new wxFrame(nullptr, wxID_ANY, "main window");
        new wxButton(m_main, wxID_ANY, "Preferences");
        m_main->Show();
        ActivateMain();
    }
    void TearDown() override
    {
        if (m_main)
            m_main->Destroy();
    }

    // Between two showings the operator works in the main window again.
    void ActivateMain()
    {
        m_main->Raise();
        WaitForFocusInside(*m_main);
    }

    WindowManager m_manager;
    wxFrame* m_main = nullptr;
};

// Escape right after the dialog opens, the first time and every later time.
TEST_F(DialogKeys, EscapeEndsTheSettingsDialogOnEveryShowing)
{
    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    WriteBytes(ini, "[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=3\n"
                    "[Options]\nAutoStartOnSingleRev=1\nAutoCloseOnEnd=0\n");
    const std::string before = ReadBytes(ini);
    TestSetup setup(m_main, nullptr, ini);
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        bool focused = false;
        const int result = ShowModalAndDo(setup, [&] {
            focused = WaitForFocusInside(setup);
            setup.m_checkAutoCloseOnEnd->SetValue(true);  // an edit Escape must drop
            PressKey("Escape");
        });
        EXPECT_TRUE(focused) << "the keyboard focus is not inside the dialog";
        EXPECT_EQ(wxID_CANCEL, result);
        EXPECT_EQ(3, setup.COMPort);
        EXPECT_FALSE(setup.AutoCloseOnEnd);
        EXPECT_EQ(before, ReadBytes(ini));
        ActivateMain();
    }
}

// A real Escape closes the about box as its close box does.
TEST_F(DialogKeys, EscapeClosesTheAboutBoxAsTheCloseBoxDoes)
{
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        dlgAbout about(m_main);
        bool focused = false;
        const int result = ShowModalAndDo(about, [&] {
            focused = WaitForFocusInside(about);
            PressKey("Escape");
        });
        EXPECT_TRUE(focused) << "the keyboard focus is not inside the box";
        EXPECT_EQ(wxID_CANCEL, result);
        ActivateMain();
    }
}

}  // namespace
