#pragma once
// The operator's note on the values of a second-generation overhaul that were entered or
// evaluated by hand. Layout partner: dlgNotesGUI. The dialog lists the manual entries and, on
// Confirm with some text, stores the note through the caller's pointer.

#include <wx/arrstr.h>

#include "gui/dlgNotesGUI.h"

class dlgNotes : public dlgNotesGUI {
public:
    // note: the caller's text, written only when a non-empty note is confirmed.
    dlgNotes(wxWindow* parent, const wxArrayString& lines, wxString* note);

protected:
    void OnNotesChar(wxKeyEvent& event) override;
    void OnBtnConfirm(wxCommandEvent& event) override;

private:
    wxString* m_note;
};
