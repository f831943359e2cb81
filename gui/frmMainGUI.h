#pragma once
// Layout of the main window: caption, list of pending overhauls, Execute and the tool bar.
// frmMain derives from it and overrides the handlers.

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

// The program's own command ids (the tools and Execute).
enum : int {
    ID_ABOUT = 10001,
    ID_PREFERENCES = 10002,
    ID_EXECUTE = 10003,
};

class frmMainGUI : public wxFrame {
public:
    frmMainGUI(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("TAVO_ZEL9"),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(720, 500),
               long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    ~frmMainGUI() override;

protected:
    wxBoxSizer* m_sizerRoot;
    wxPanel* m_panelMain;
    wxBoxSizer* m_sizerPanel;
    wxStaticLine* m_lineTop;
    wxStaticText* m_labelPending;
    wxListCtrl* m_listOverhauls;
    wxBoxSizer* m_sizerButtons;
    wxButton* m_btnExec;
    wxToolBar* m_toolbar;

    virtual void OnSize(wxSizeEvent& event) { event.Skip(); }
    virtual void OnListItemDeselected(wxListEvent& event) { event.Skip(); }
    virtual void OnListItemSelected(wxListEvent& event) { event.Skip(); }
    virtual void OnBtnExec(wxCommandEvent& event) { event.Skip(); }
    virtual void OnToolButton(wxCommandEvent& event) { event.Skip(); }
};
