/*
 * Keeps the controls of the report dialog in protected members, so that a derived class can fill
 * them without building any layout of its own. Most data comes as a pair, a caption that names the
 * quantity and a separate text that shows it, while the measurements sit in one grid by beam and
 * side. Button presses arrive through virtual handlers whose base versions do nothing but pass the
 * event on.
 */
#pragma once
// Layout of the overhaul report dialog: car and test-equipment data, the overhaul results per
// beam and headlight, the manual-entry note and OK, Print, Abort. dlgReport derives from it,
// fills the value labels and overrides the handlers.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

class dlgReportGUI : public wxDialog {
public:
    // The style names neither wxCLOSE_BOX nor wxRESIZE_BORDER, so the dialog does not ask for a
    // close button in its title bar or a border the user can drag.
    dlgReportGUI(wxWindow* parent, wxWindowID id = wxID_ANY,
                 const wxString& title = _("Overhaul report"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxCAPTION | wxSYSTEM_MENU);
    ~dlgReportGUI() override;

protected:
    // These are plain pointers without ownership: a control is deleted by its parent window and a
    // sizer by the window or sizer that holds it, so a derived class must not delete them.
    wxBoxSizer* m_sizerRoot;
    wxBoxSizer* m_sizerBoxes;
    wxStaticBoxSizer* m_boxCar;
    wxFlexGridSizer* m_gridCar;
    wxStaticText* m_labelCarManufacturer;
    wxStaticText* m_valueCarManufacturer;
    wxStaticText* m_labelCarModel;
    wxStaticText* m_valueCarModel;
    wxStaticText* m_labelCarPlate;
    wxStaticText* m_valueCarPlate;
    wxStaticText* m_labelCarChassis;
    wxStaticText* m_valueCarChassis;
    wxStaticBoxSizer* m_boxEquipment;
    wxFlexGridSizer* m_gridEquipment;
    wxStaticText* m_labelEquipManufacturer;
    wxStaticText* m_valueEquipManufacturer;
    wxStaticText* m_labelEquipModel;
    wxStaticText* m_valueEquipModel;
    wxStaticText* m_labelEquipHomologation;
    wxStaticText* m_valueEquipHomologation;
    wxStaticText* m_labelEquipSerial;
    wxStaticText* m_valueEquipSerial;
    wxStaticText* m_labelEquipSoftwareVersion;
    wxStaticText* m_valueEquipSoftwareVersion;
    wxStaticText* m_labelEquipExpiration;
    wxStaticText* m_valueEquipExpiration;
    wxStaticBoxSizer* m_boxOverhaul;
    wxBoxSizer* m_sizerOverhaul;
    wxFlexGridSizer* m_gridBeam;
    wxStaticText* m_labelBeamHeight;
    wxStaticText* m_valueBeamHeight;
    wxStaticText* m_labelBeamTilt;
    wxStaticText* m_valueBeamTilt;
    wxStaticText* m_labelBeamType;
    wxStaticText* m_valueBeamType;
    // A grid bag places each item by an explicit row and column and lets it span several cells,
    // and two items may not overlap.
    wxGridBagSizer* m_gridResults;
    wxStaticLine* m_lineLeft;
    wxStaticText* m_labelLeft;
    wxStaticText* m_labelRight;
    wxStaticLine* m_lineRight;
    wxStaticLine* m_lineHeadings;
    wxStaticText* m_labelLowBeam;
    // One group per beam and side: a bitmap and a text for the vertical deviation, the same for
    // the horizontal one, and a lux text without a bitmap. Two beams by two sides by five controls
    // gives 20.
    wxStaticBitmap* m_bitmapLowLeftVert;
    wxStaticText* m_valueLowLeftVert;
    wxStaticBitmap* m_bitmapLowLeftHorz;
    wxStaticText* m_valueLowLeftHorz;
    wxStaticText* m_valueLowLeftLux;
    wxStaticBitmap* m_bitmapLowRightVert;
    wxStaticText* m_valueLowRightVert;
    wxStaticBitmap* m_bitmapLowRightHorz;
    wxStaticText* m_valueLowRightHorz;
    wxStaticText* m_valueLowRightLux;
    wxStaticLine* m_lineBeams;
    wxStaticText* m_labelHighBeam;
    wxStaticBitmap* m_bitmapHighLeftVert;
    wxStaticText* m_valueHighLeftVert;
    wxStaticBitmap* m_bitmapHighLeftHorz;
    wxStaticText* m_valueHighLeftHorz;
    wxStaticText* m_valueHighLeftLux;
    wxStaticBitmap* m_bitmapHighRightVert;
    wxStaticText* m_valueHighRightVert;
    wxStaticBitmap* m_bitmapHighRightHorz;
    wxStaticText* m_valueHighRightHorz;
    wxStaticText* m_valueHighRightLux;
    wxStaticText* m_labelManualEntry;
    wxBoxSizer* m_sizerButtons;
    wxButton* m_btnOk;
    wxButton* m_btnPrint;
    wxButton* m_btnAbort;

    // Skip hands the event on to the next handler, so an override that leaves it out ends the
    // processing there.
    virtual void OnBtnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBtnPrint(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBtnAbort(wxCommandEvent& event) { event.Skip(); }
};
