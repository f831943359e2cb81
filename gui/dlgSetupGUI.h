/*
 * Gives a derived class the settings controls and four virtual hooks: opening, closing, testing
 * the port and saving. Cancel has no hook, because wxDialog handles its id.
 */
#pragma once
// Layout of the settings dialog: language, communication port and options above Save and
// Cancel. dlgSetupClass derives from it and overrides the handlers.

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

class dlgSetupGUI : public wxDialog {
public:
    // Default arguments are evaluated at each call, so the title is translated into the language
    // active when the dialog is created.
    dlgSetupGUI(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxString& title = _("Program preferences"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);
    ~dlgSetupGUI() override;

protected:
    wxBoxSizer* m_sizerRoot;
    wxStaticBoxSizer* m_boxLanguage;
    wxStaticBitmap* m_bitmapLanguage;
    wxBitmapComboBox* m_comboLanguage;
    wxStaticBoxSizer* m_boxPort;
    wxBoxSizer* m_sizerPort;
    wxStaticBitmap* m_bitmapPort;
    wxChoice* m_choicePort;
    wxButton* m_btnTest;
    wxStaticBoxSizer* m_boxOptions;
    wxCheckBox* m_checkAutoStartOnSingleRev;
    wxCheckBox* m_checkAutoCloseOnEnd;
    wxStdDialogButtonSizer* m_sizerButtons;
    wxButton* m_btnCancel;
    wxButton* m_btnSave;

    // With Skip the close event reaches wxDialog's own handler, which treats it like Cancel. An
    // override that neither skips nor ends the dialog keeps it open.
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnInit(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnBtnTest(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBtnSave(wxCommandEvent& event) { event.Skip(); }
};
