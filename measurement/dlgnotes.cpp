#include "measurement/dlgnotes.h"

#include "gui/beep.h"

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
    *m_note = text;
    EndModal(-1);
}
