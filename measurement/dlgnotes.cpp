#include "measurement/dlgnotes.h"

#include "gui/beep.h"
#include "gui/messagebox.h"
#include "platform/codepage.h"

namespace {

// Each character with its code point: some cannot be seen (a zero-width space, a lone accent).
wxString NameCharacters(const wxString& characters)
{
    wxString names;
    for (const wxUniChar c : characters) {
        if (!names.empty())
            names += ", ";
        names += wxString::Format("%s (U+%04X)", wxString(c), static_cast<unsigned>(c.GetValue()));
    }
    return names;
}

}  // namespace

dlgNotes::dlgNotes(wxWindow* parent, const wxArrayString& lines, wxString* note)
    : dlgNotesGUI(parent, wxID_ANY, _("Add notes"), wxDefaultPosition, wxSize(700, 262),
                  wxDEFAULT_DIALOG_STYLE),
      m_note(note)
{
    wxString label;
    for (const wxString& line : lines) {
        if (!label.empty())
            label += "\n";
        label += line;
    }
    m_labelChoices->SetLabel(label);
    // The label has grown by the entries.
    GetSizer()->Fit(this);
    CentreOnParent(wxBOTH);
}

void dlgNotes::OnNotesChar(wxKeyEvent& event)
{
    // The note is one line of the results file. (The keypad's Enter arrives as 13 as well.)
    if (event.GetKeyCode() == WXK_RETURN) {
        gui::Beep();
        return;
    }
    event.Skip();
}

void dlgNotes::OnBtnConfirm(wxCommandEvent&)
{
    wxString text = m_textNotes->GetValue();
    text.Trim(true).Trim(false);
    if (text.empty()) {
        EndModal(0);
        return;
    }
    // The signature covers the note only in the code page the receiving side checks; a note
    // outside it would leave its line unprotected, so the operator changes it first.
    const wxString lacking = platform::UnrepresentableCharacters(text);
    if (!lacking.empty()) {
        gui::MessageBox(wxString::Format(_("The note cannot be stored: these characters cannot "
                                           "be written in the results file:\n\n%s\n\nRemove "
                                           "or replace them, then confirm again."),
                                         NameCharacters(lacking)),
                        _("Add notes"), wxOK | wxICON_EXCLAMATION, this);
        m_textNotes->SetFocus();
        return;
    }
    *m_note = text;
    EndModal(-1);
}
