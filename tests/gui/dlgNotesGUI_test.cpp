// Notes dialog layout: instruction, list label, the notes box and Confirm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dlgNotesGUI.h"
#include "gui_test_util.h"

namespace {

// Makes the controls public and overrides nothing, so key presses and clicks meet the base class's
// own handlers. NotesDialog derives from it to log them, and SendChar supplies the key presses.
class PlainNotesDialog : public dlgNotesGUI {
public:
    PlainNotesDialog() : dlgNotesGUI(nullptr) {}

    using dlgNotesGUI::m_btnConfirm;
    using dlgNotesGUI::m_labelChoices;
    using dlgNotesGUI::m_labelInstruction;
    using dlgNotesGUI::m_labelPrompt;
    using dlgNotesGUI::m_textNotes;
};

// Logs key presses and Confirm clicks in the order they arrive. It holds only a pointer to the
// test's vector, which must live longer than the dialog.
class NotesDialog : public PlainNotesDialog {
public:
    explicit NotesDialog(std::vector<std::string>* calls) : m_calls(calls) {}

protected:
    void OnNotesChar(wxKeyEvent& event) override
    {
        // The key code is written as a decimal number, so 'a' is logged as "OnNotesChar 97" and
        // Return as "OnNotesChar 13".
        m_calls->push_back("OnNotesChar " + std::to_string(event.GetKeyCode()));
    }
    void OnBtnConfirm(wxCommandEvent&) override { m_calls->push_back("OnBtnConfirm"); }

private:
    std::vector<std::string>* m_calls;
};

// Hands a made-up character event straight to the window's handlers and returns when they are
// done. No native key press takes place, so focus doesn't matter and the test needs no event loop.
void SendChar(wxWindow* target, int key)
{
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = key;
    // An event built by hand has no source until one is set.
    typed.SetEventObject(target);
    target->ProcessWindowEvent(typed);
}

class NotesLayout : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }
};

TEST_F(NotesLayout, BuildsInstructionListPromptNotesAndConfirm)
{
    PlainNotesDialog dialog;
    EXPECT_EQ("dlgNotesGUI", dialog.GetName());
    EXPECT_EQ("Write down notes explaining the reason for the choices below:",
              dialog.m_labelInstruction->GetLabel());
    EXPECT_TRUE(dialog.m_labelChoices->GetLabel().empty());
    EXPECT_EQ(wxFONTSTYLE_ITALIC, dialog.m_labelChoices->GetFont().GetStyle());
    EXPECT_EQ("Write notes below, max 320 chars:", dialog.m_labelPrompt->GetLabel());
    EXPECT_TRUE(dialog.m_textNotes->IsMultiLine());
    EXPECT_TRUE(dialog.m_textNotes->IsEmpty());
    EXPECT_EQ("Confirm", dialog.m_btnConfirm->GetLabel());
    EXPECT_EQ(dialog.m_btnConfirm, dialog.GetDefaultItem());
    EXPECT_TRUE(dialog.m_btnConfirm->GetToolTipText().empty());
}

TEST_F(NotesLayout, NotesBoxStaysTallAndConfirmAtTheRightEdge)
{
    PlainNotesDialog dialog;
    wxString longList;
    for (int entry = 0; entry < 8; ++entry)
        longList += "- a value entered by hand\n";
    // An empty list and one of eight lines: the label above the notes box grows a lot between
    // them, and the box must keep its height in both.
    const std::vector<wxString> lists = {"", longList};
    for (const wxString& list : lists) {
        dialog.m_labelChoices->SetLabel(list);
        // The new label text changes the needed size, so the dialog is fitted again before its
        // edges are measured.
        dialog.GetSizer()->Fit(&dialog);
        EXPECT_GE(dialog.m_textNotes->GetSize().y, 150);
        // GetRight() is the button's last pixel, so adding 1 gives its outer edge, which must
        // leave a 5-pixel border. In a client area 400 wide, GetRight() would be 394 and both
        // sides 395.
        EXPECT_EQ(dialog.GetClientSize().x - 5, dialog.m_btnConfirm->GetRect().GetRight() + 1);
    }
}

TEST_F(NotesLayout, AcceptsMoreThanTheAdvisedLength)
{
    PlainNotesDialog dialog;
    const wxString text(wxT('n'), 500);
    dialog.m_textNotes->ChangeValue(text);
    // Adds to the 500 characters already there: all 501 must be kept, so the 320 in the prompt is
    // advice that the control doesn't enforce.
    dialog.m_textNotes->AppendText("!");
    EXPECT_EQ(501u, dialog.m_textNotes->GetValue().length());
}

TEST_F(NotesLayout, EventsReachTheHandlersInOrder)
{
    std::vector<std::string> calls;
    NotesDialog dialog(&calls);
    SendChar(dialog.m_textNotes, 'a');
    SendChar(dialog.m_textNotes, WXK_RETURN);
    gui_test::Click(dialog.m_btnConfirm);
    const std::vector<std::string> expected = {"OnNotesChar 97", "OnNotesChar 13",
                                               "OnBtnConfirm"};
    EXPECT_EQ(expected, calls);
}

TEST_F(NotesLayout, HandlersNotOverriddenSkipTheirEvents)
{
    PlainNotesDialog dialog;
    // Each probe counts one event type, so a key press that is let through can't make up for a
    // missing click.
    gui_test::UnhandledProbe chars(wxEVT_CHAR);
    gui_test::UnhandledProbe buttons(wxEVT_BUTTON);
    SendChar(dialog.m_textNotes, 'a');
    gui_test::Click(dialog.m_btnConfirm);
    EXPECT_EQ(1, chars.count);
    EXPECT_EQ(1, buttons.count);
}

TEST_F(NotesLayout, CloseBoxEndsTheModalLoopWithoutAHandler)
{
    std::vector<std::string> calls;
    NotesDialog dialog(&calls);
    // Queued before the modal loop starts, because ShowModal() doesn't return until something ends
    // that loop.
    dialog.CallAfter([&dialog] { dialog.Close(); });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    // This recorder has no initialisation handler, so even showing the dialog logs nothing.
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotesLayout, RebuiltDialogIsConnectedAfresh)
{
    gui_test::ExpectConnectedAfresh<NotesDialog>(
        [](NotesDialog& dialog) { gui_test::Click(dialog.m_btnConfirm); }, "OnBtnConfirm");
}

}  // namespace
