/*
 * Offers a derived class the data fields of the measurement window and two virtual hooks, one for
 * a field gaining the focus and one for Abort. The derived class writes the data into the text
 * controls; the captions beside them are fixed. The list of fields is private, because it serves
 * only to connect and disconnect the focus handler.
 */
#pragma once
// Layout of the measurement window: vehicle, operator and tester data in read-only fields and
// the Abort button. frmMeasurement derives from it and overrides the handlers.

#include <array>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class frmMeasurementGUI : public wxFrame {
public:
    // wxFRAME_FLOAT_ON_PARENT keeps the window above its parent and requires that parent to be
    // non-null. wxFRAME_NO_TASKBAR leaves it out of the task bar, and without wxCLOSE_BOX the
    // title bar is not given a close button.
    frmMeasurementGUI(wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxString& title = _("Overhaul in progress..."),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxCAPTION | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT |
                                   wxFRAME_NO_TASKBAR | wxTAB_TRAVERSAL);
    ~frmMeasurementGUI() override;

protected:
    wxBoxSizer* m_sizerMain;
    wxPanel* m_panel;
    wxBoxSizer* m_sizerPanel;
    wxBoxSizer* m_sizerTop;
    wxBoxSizer* m_sizerLeft;
    wxStaticBoxSizer* m_boxVehicle;
    wxStaticText* m_labelManufacturer;
    wxTextCtrl* m_textManufacturer;
    wxStaticText* m_labelModel;
    wxTextCtrl* m_textModel;
    wxStaticText* m_labelPlate;
    wxTextCtrl* m_textPlate;
    wxStaticText* m_labelChassis;
    wxTextCtrl* m_textChassis;
    wxStaticBoxSizer* m_boxOperator;
    wxTextCtrl* m_textOperator;
    wxStaticBoxSizer* m_boxEquipment;
    wxStaticText* m_labelEquipManufacturer;
    wxTextCtrl* m_textEquipManufacturer;
    wxStaticText* m_labelEquipModel;
    wxTextCtrl* m_textEquipModel;
    wxStaticText* m_labelHomologation;
    wxTextCtrl* m_textHomologation;
    wxStaticText* m_labelSerial;
    wxTextCtrl* m_textSerial;
    wxStaticText* m_labelSoftwareVersion;
    wxTextCtrl* m_textSoftwareVersion;
    wxStaticText* m_labelExpiration;
    wxTextCtrl* m_textExpiration;
    wxBoxSizer* m_sizerBottom;
    wxButton* m_btnAbort;

    // All the fields share this handler, and the event's object tells which one got the focus.
    // Native controls rely on focus events too, so an override should normally call Skip as well.
    virtual void OnTextSetFocus(wxFocusEvent& event) { event.Skip(); }
    virtual void OnBtnAbort(wxCommandEvent& event) { event.Skip(); }

private:
    // The eleven read-only fields in tree order: each one's focus goes to OnTextSetFocus.
    std::array<wxTextCtrl*, 11> ReadOnlyFields() const;
};
