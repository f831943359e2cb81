// Notes dialog under real key presses and a real click through the display (XTEST). Alone on
// the display: simulated input goes to whichever window has the focus.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "dlgnotes_fixture.h"

namespace {

using notes_test::NotesDialog;
using notes_test::TestNotes;
using notes_test::g_beeps;

// Enter, the keypad's included, inserts no line break and typing goes on; a click on Confirm
// stores what was typed.
TEST_F(NotesDialog, TypedEnterInsertsNothingAndTypingContinues)
{
    wxString note;
    TestNotes dialog(nullptr, wxArrayString(1, &note), &note);
    bool typed = false;
    const int code = RunModal(dialog, [&] {
        dialog.Raise();
        dialog.m_textNotes->SetFocus();
        YieldUntil([&] { return dialog.m_textNotes->HasFocus(); });
        wxUIActionSimulator keys;
        keys.Text("Faro");
        keys.Char(WXK_RETURN);
        keys.Char(WXK_NUMPAD_ENTER);
        keys.Text(" dx");
        typed = YieldUntil([&] { return dialog.m_textNotes->GetValue() == "Faro dx"; });
        const wxRect button = dialog.m_btnConfirm->GetScreenRect();
        keys.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        keys.MouseClick();
        YieldUntil([&] { return !dialog.IsModal(); });
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    EXPECT_TRUE(typed) << "box holds \"" << dialog.m_textNotes->GetValue() << "\"";
    EXPECT_EQ(2, g_beeps);
    EXPECT_EQ(-1, code);
    EXPECT_EQ("Faro dx", note);
}

}  // namespace
