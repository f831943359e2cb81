#pragma once
// Layout of the connection-test result: the identification of the tester found on the port.
// dlgDeviceData derives from it, fills the values and overrides the handler.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

class dlgDeviceDataGUI : public wxDialog {
public:
    dlgDeviceDataGUI(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxString& title = _("Connection test result"),
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE);
    ~dlgDeviceDataGUI() override;

protected:
    wxBoxSizer* m_sizerRoot;
    wxBoxSizer* m_sizerTop;
    wxBoxSizer* m_sizerIcon;
    wxStaticBitmap* m_bitmapIcon;
    wxBoxSizer* m_sizerText;
    wxStaticText* m_labelHeader;
    wxFlexGridSizer* m_gridValues;
    wxStaticText* m_labelManufacturer;
    wxStaticText* m_valueManufacturer;
    wxStaticText* m_labelModel;
    wxStaticText* m_valueModel;
    wxStaticText* m_labelSerial;
    wxStaticText* m_valueSerial;
    wxStaticText* m_labelSwVersion;
    wxStaticText* m_valueSwVersion;
    wxStaticText* m_labelAddress;
    wxStaticText* m_valueAddress;
    wxBoxSizer* m_sizerButtons;
    wxButton* m_btnOk;

    virtual void OnBtnOk(wxCommandEvent& event) { event.Skip(); }
};
