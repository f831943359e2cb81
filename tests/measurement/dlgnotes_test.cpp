// Notes dialog: the list of manual entries, Enter refused with a beep, the note trimmed and
// stored only when Confirm finds some text.
#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "gui/beep.h"
#include "measurement/dlgnotes.h"

namespace {

int g_beeps = 0;

class TestNotes : public dlgNotes {
public:
    using dlgNotes::dlgNotes;
    using dlgNotes::m_btnConfirm;
    using dlgNotes::m_labelChoices;
    using dlgNotes::m_textNotes;
};

class NotesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        g_beeps = 0;
        gui::SetBeepHandler([] { ++g_beeps; });
    }
    void TearDown() override { gui::SetBeepHandler(nullptr); }

    // Runs the dialog modally; inside its loop, act does what the operator does.
    static int RunModal(TestNotes& dialog, std::function<void()> act)
    {
        dialog.CallAfter(act);
        return dialog.ShowModal();
    }

    static void Confirm(TestNotes& dialog)
    {
        wxCommandEvent click(wxEVT_BUTTON, dialog.m_btnConfirm->GetId());
        click.SetEventObject(dialog.m_btnConfirm);
        dialog.m_btnConfirm->ProcessWindowEvent(click);
    }

    static void SendChar(wxWindow* target, int key)
    {
        wxKeyEvent typed(wxEVT_CHAR);
        typed.m_keyCode = key;
        typed.SetEventObject(target);
        target->ProcessWindowEvent(typed);
    }

    // Lets the display deliver simulated input until the condition holds (or 3 s pass).
    static bool YieldUntil(const std::function<bool()>& condition)
    {
        wxStopWatch watch;
        while (!condition() && watch.Time() < 3000) {
            wxYield();
            wxMilliSleep(10);
        }
        return condition();
    }
};

TEST_F(NotesDialog, ListsTheManualEntriesOnePerLineInOrder)
{
    wxString note;
    wxArrayString three;
    three.Add("Altezza del fascio inserita a mano");
    three.Add("Tipo di anabbagliante inserito a mano");
    three.Add("Verticale anabbagliante destro valutato a mano");
    TestNotes dialog(nullptr, three, &note);
    EXPECT_EQ("Add notes", dialog.GetTitle());
    EXPECT_EQ("Altezza del fascio inserita a mano\n"
              "Tipo di anabbagliante inserito a mano\n"
              "Verticale anabbagliante destro valutato a mano",
              dialog.m_labelChoices->GetLabel());

    wxArrayString one;
    one.Add("Altezza del fascio inserita a mano");
    TestNotes shorter(nullptr, one, &note);
    EXPECT_GT(dialog.GetSize().y, shorter.GetSize().y) << "fitted to the longer list";

    wxArrayString emptyHead;
    emptyHead.Add("");
    emptyHead.Add("first");
    emptyHead.Add("second");
    TestNotes headless(nullptr, emptyHead, &note);
    EXPECT_EQ("first\nsecond", headless.m_labelChoices->GetLabel());
}

TEST_F(NotesDialog, CentredOnItsParent)
{
    wxFrame parent(nullptr, wxID_ANY, "parent", wxPoint(40, 30), wxSize(1000, 700));
    wxString note;
    TestNotes dialog(&parent, wxArrayString(1, &note), &note);
    const wxRect outer = parent.GetRect();
    const wxRect inner = dialog.GetRect();
    EXPECT_NEAR(outer.x + outer.width / 2, inner.x + inner.width / 2, 2);
    EXPECT_NEAR(outer.y + outer.height / 2, inner.y + inner.height / 2, 2);
}

TEST_F(NotesDialog, ConfirmStoresTheTrimmedNoteOrLeavesItAlone)
{
    const wxString fourHundred = wxString('x', 199) + "  " + wxString('y', 199);
    const struct {
        const char* name;
        wxString typed;
        int code;
        wxString stored;  // the caller's text afterwards (it held "earlier")
    } cases[] = {
        {"nothing", "", 0, "earlier"},
        {"blanks and breaks only", " \t\n  \r\n ", 0, "earlier"},
        {"text with blanks and breaks around it", "\n \t Faro destro  regolato a mano \r\n\n", -1,
         "Faro destro  regolato a mano"},
        {"inner line break kept for the writer", "prima riga\nseconda", -1,
         "prima riga\nseconda"},
        {"400 characters, more than the prompt advises", fourHundred, -1, fourHundred},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString note = "earlier";
        TestNotes dialog(nullptr, wxArrayString(1, &c.stored), &note);
        const int code = RunModal(dialog, [&] {
            dialog.m_textNotes->ChangeValue(c.typed);
            Confirm(dialog);
        });
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.stored, note);
    }
    EXPECT_EQ(400u, fourHundred.length());
}

TEST_F(NotesDialog, ClosingWithoutConfirmLeavesTheNote)
{
    wxString note;
    TestNotes dialog(nullptr, wxArrayString(1, &note), &note);
    const int code = RunModal(dialog, [&] {
        dialog.m_textNotes->ChangeValue("typed but not confirmed");
        dialog.Close();
    });
    EXPECT_EQ(wxID_CANCEL, code);
    EXPECT_TRUE(note.empty());
}

TEST_F(NotesDialog, EnterBeepsAndIsSwallowedOtherKeysGoOn)
{
    wxString note;
    TestNotes dialog(nullptr, wxArrayString(1, &note), &note);
    int unhandled = 0;
    auto probe = [&unhandled](wxKeyEvent& event) {
        ++unhandled;
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_CHAR, probe);
    SendChar(dialog.m_textNotes, WXK_RETURN);
    EXPECT_EQ(1, g_beeps);
    EXPECT_EQ(0, unhandled);
    SendChar(dialog.m_textNotes, 'a');
    EXPECT_EQ(1, g_beeps);
    EXPECT_EQ(1, unhandled) << "other keys are skipped to the box";
    wxTheApp->Unbind(wxEVT_CHAR, probe);
}

// Real key presses through the display: Enter, the keypad's included, inserts no line break and
// typing goes on.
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
