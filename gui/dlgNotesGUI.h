#pragma once
// Layout of the operator-notes dialog: the instruction, the list of manual entries, the notes
// box and Confirm. dlgNotes derives from it, writes the list and overrides the handlers.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class dlgNotesGUI : public wxDialog {
public:
    dlgNotesGUI(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("Add notes"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 262),
                long style = wxDEFAULT_DIALOG_STYLE);
    ~dlgNotesGUI() override;

protected:
    wxBoxSizer* m_sizerRoot;
    wxBoxSizer* m_sizerUpper;
    wxStaticText* m_labelInstruction;
    wxStaticText* m_labelChoices;
    wxBoxSizer* m_sizerNotes;
    wxStaticText* m_labelPrompt;
    wxTextCtrl* m_textNotes;
    wxBoxSizer* m_sizerButton;
    wxButton* m_btnConfirm;

    virtual void OnNotesChar(wxKeyEvent& event) { event.Skip(); }
    virtual void OnBtnConfirm(wxCommandEvent& event) { event.Skip(); }
};
