#pragma once
// Layout of the about box: picture, product name, five information labels, the legal notice
// and Close. dlgAbout derives from it, fills the labels and overrides the handlers.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

class dlgAboutGUI : public wxDialog {
public:
    dlgAboutGUI(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("About..."),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);
    ~dlgAboutGUI() override;

protected:
    wxBoxSizer* m_sizerRoot;
    wxBoxSizer* m_sizerTop;
    wxStaticBitmap* m_bitmapMain;
    wxBoxSizer* m_sizerInfo;
    wxBoxSizer* m_sizerTitle;
    wxStaticText* m_labelProduct;
    wxStaticText* m_labelVersion;
    wxStaticText* m_labelDirProtocol;
    wxStaticText* m_labelProtocol;
    wxStaticText* m_labelCirculars;
    wxStaticText* m_labelBuild;
    wxBoxSizer* m_sizerBottom;
    wxStaticLine* m_lineSeparator;
    wxBoxSizer* m_sizerNotice;
    wxStaticText* m_labelNotice;
    wxBoxSizer* m_sizerClose;
    wxButton* m_btnClose;

    virtual void OnInit(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnBtnClose(wxCommandEvent& event) { event.Skip(); }
};
