// Notes dialog: the list of manual entries, Enter refused with a beep, the note trimmed and
// stored only when Confirm finds some text.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "dlgnotes_fixture.h"
#include "support/box_expect.h"

namespace {

using notes_test::NotesDialog;
using notes_test::TestNotes;
using notes_test::g_beeps;
using app_testing::ExpectBox;
using app_testing::kWarningBox;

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

    // An empty entry at the head adds no blank first line: three entries give two lines, "first"
    // and "second".
    wxArrayString emptyHead;
    emptyHead.Add("");
    emptyHead.Add("first");
    emptyHead.Add("second");
    TestNotes headless(nullptr, emptyHead, &note);
    EXPECT_EQ("first\nsecond", headless.m_labelChoices->GetLabel());
}

TEST_F(NotesDialog, CentredOnItsParent)
{
    // Declared before the dialog so that the dialog is destroyed first; a parent destroyed earlier
    // would delete its child, which lives on the stack.
    wxFrame parent(nullptr, wxID_ANY, "parent", wxPoint(40, 30), wxSize(1000, 700));
    wxString note;
    TestNotes dialog(&parent, wxArrayString(1, &note), &note);
    const wxRect outer = parent.GetRect();
    const wxRect inner = dialog.GetRect();
    // Centres are compared, not corners, since the dialog is fitted to its content. Halving an odd
    // side drops half a pixel, so a difference of up to 2 passes.
    EXPECT_NEAR(outer.x + outer.width / 2, inner.x + inner.width / 2, 2);
    EXPECT_NEAR(outer.y + outer.height / 2, inner.y + inner.height / 2, 2);
}

// The code tells the two ends of Confirm apart: -1 when text was stored, 0 when trimming left none
// and the caller's string was not touched. In the row of blanks and breaks nothing remains, so the
// code is 0 and the note is still "earlier".
TEST_F(NotesDialog, ConfirmStoresTheTrimmedNoteOrLeavesItAlone)
{
    // 199 + 2 + 199 = 400 characters. The two blanks in the middle must survive, as the trim works
    // on the ends only.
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
        {"Western letters and the euro sign", wxString::FromUTF8("Città: 5 € perché"), -1,
         wxString::FromUTF8("Città: 5 € perché")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString note = "earlier";
        // The one-entry array only fills the list; the note goes through the last argument. Both
        // the dialog and the note are new for each row, so no row sees what an earlier one stored.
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

// A note the code page cannot hold would be left out of the signed bytes: the dialog names what
// cannot be stored and stays open with the text, and the corrected note then goes through.
TEST_F(NotesDialog, NoteWithCharactersTheFileCannotHoldIsRefusedAndKept)
{
    // The expected list gives each character with its code point, in order of first appearance.
    // Omega is typed twice but listed once, before c-caron, and the emoji counts as one character,
    // U+1F600, not as two surrogates.
    const struct {
        const char* name;
        const char* typed;  // UTF-8
        const char* named;  // UTF-8
    } cases[] = {
        {"greater-or-equal", "angolo \xe2\x89\xa5 2", "\xe2\x89\xa5 (U+2265)"},
        {"omega and c-caron, each named once", "\xce\xa9 e \xc4\x8d" ", \xce\xa9 di nuovo",
         "\xce\xa9 (U+03A9), \xc4\x8d (U+010D)"},
        {"an emoji after trimmed blanks", "  tutto ok \xf0\x9f\x98\x80\n", "\xf0\x9f\x98\x80 (U+1F600)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString note = "earlier";
        TestNotes dialog(nullptr, wxArrayString(1, &note), &note);
        const wxString typed = wxString::FromUTF8(c.typed);
        bool openAfterBox = false;
        wxString kept;
        const int code = RunModal(dialog, [&] {
            dialog.m_textNotes->ChangeValue(typed);
            wxTEST_DIALOG(
                Confirm(dialog),
                ExpectBox(wxString::Format("The note cannot be stored: these characters cannot "
                                           "be written in the results file:\n\n%s\n\nRemove or "
                                           "replace them, then confirm again.",
                                           wxString::FromUTF8(c.named)),
                          "Add notes", kWarningBox)
                    .Owner(&dialog));
            openAfterBox = dialog.IsModal();
            // Read before the text is replaced below: the box must hold the refused text exactly
            // as typed, outer blanks of the emoji row included.
            kept = dialog.m_textNotes->GetValue();
            // A dialog that has already ended cannot be confirmed again; the flag is checked after
            // the modal run.
            if (!openAfterBox)
                return;
            dialog.m_textNotes->ChangeValue("angolo >= 2");
            EXPECT_NO_DIALOG(Confirm(dialog));
        });
        EXPECT_TRUE(openAfterBox);
        EXPECT_EQ(typed, kept);
        EXPECT_EQ(-1, code);
        EXPECT_EQ("angolo >= 2", note);
    }
}

TEST_F(NotesDialog, ClosingWithoutConfirmLeavesTheNote)
{
    wxString note;
    TestNotes dialog(nullptr, wxArrayString(1, &note), &note);
    const int code = RunModal(dialog, [&] {
        dialog.m_textNotes->ChangeValue("typed but not confirmed");
        // Close ends a modal wxDialog with wxID_CANCEL, which differs from both codes of Confirm.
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
    // wxWidgets offers an event to the application object last, so this counts only the keys that
    // no earlier handler consumed. It is a named variable because Unbind finds a functor by the
    // same object that was given to Bind.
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
    // The probe refers to a local counter and the application outlives the test: left bound, it
    // would write to a dead variable on a later key.
    wxTheApp->Unbind(wxEVT_CHAR, probe);
}

}  // namespace
