/*
 * Fills the base layout's labels with the five identification texts once, in the constructor, then
 * runs as a modal dialog until OK ends it.
 */
#include "app/dlgdevicedata.h"

#include "gui/beep.h"

dlgDeviceData::dlgDeviceData(wxWindow* parent, const wxString& manufacturer,
                             const wxString& model, const wxString& serial,
                             const wxString& swVersion, const wxString& address)
    : dlgDeviceDataGUI(parent, wxID_ANY, _("Connection test result"), wxDefaultPosition,
                       wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    // The tester's texts are shown as they came: an "&" in them is no mnemonic.
    m_valueManufacturer->SetLabelText(manufacturer);
    m_valueModel->SetLabelText(model);
    m_valueSerial->SetLabelText(serial);
    m_valueSwVersion->SetLabelText(swVersion);
    m_valueAddress->SetLabelText(address);
    // Comes after the labels are set, because the size the sizer asks for depends on their texts.
    GetSizer()->Fit(this);
}

dlgDeviceData::~dlgDeviceData() = default;

int dlgDeviceData::ShowModal()
{
    gui::Beep();
    return dlgDeviceDataGUI::ShowModal();
}

void dlgDeviceData::OnBtnOk(wxCommandEvent&)
{
    // Makes ShowModal return 0, which the connection test ignores; the dialog is its local
    // variable, so nothing here destroys it.
    EndModal(0);
}
