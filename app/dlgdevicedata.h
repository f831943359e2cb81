#pragma once
// The connection test's result (layout partner: gui/dlgDeviceDataGUI): the identification of
// the tester found on the port, shown with a beep until OK closes it.

#include "gui/dlgDeviceDataGUI.h"

class dlgDeviceData : public dlgDeviceDataGUI {
public:
    dlgDeviceData(wxWindow* parent, const wxString& manufacturer, const wxString& model,
                  const wxString& serial, const wxString& swVersion, const wxString& address);
    ~dlgDeviceData() override;

    // Beeps, then runs the modal loop.
    int ShowModal() override;

protected:
    void OnBtnOk(wxCommandEvent& event) override;
};
