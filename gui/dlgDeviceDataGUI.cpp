/*
 * Builds a dialog that shows five identification values of a device under an information icon,
 * with one button below. The constructor creates the controls and sizers, leaves the value texts
 * empty, fits and centres the dialog and then connects the button; a derived class writes the
 * values and overrides the virtual handler. The destructor takes the connection apart again.
 * Controls belong to the dialog and nested sizers to the sizer above them, so nothing here is
 * deleted by hand.
 */
#include "gui/dlgDeviceDataGUI.h"

#include <wx/artprov.h>

#include "gui/bitmap_resources.h"

dlgDeviceDataGUI::dlgDeviceDataGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    EnsureBitmapResources();

    const wxFont valueFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                           wxT("Arial"));
    // No bottom border, so neighbouring rows stand 5 pixels apart; with borders on all sides the
    // gap would be 5 + 5 = 10.
    const int rowFlags = wxEXPAND | wxLEFT | wxRIGHT | wxTOP;

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    m_sizerTop = new wxBoxSizer(wxHORIZONTAL);
    m_sizerRoot->Add(m_sizerTop, 0, wxEXPAND, 5);

    m_sizerIcon = new wxBoxSizer(wxVERTICAL);
    m_sizerIcon->SetMinSize(wxSize(32, 32));
    m_sizerTop->Add(m_sizerIcon, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 15);

    m_bitmapIcon = new wxStaticBitmap(this, wxID_ANY,
                                      wxArtProvider::GetBitmap(wxART_INFORMATION,
                                                               wxART_MESSAGE_BOX));
    m_sizerIcon->Add(m_bitmapIcon, 0, wxALL, 5);
    m_sizerIcon->SetMinSize(wxSize(32, 32));

    m_sizerText = new wxBoxSizer(wxVERTICAL);
    m_sizerTop->Add(m_sizerText, 1, wxEXPAND | wxRIGHT | wxTOP, 15);

    m_labelHeader = new wxStaticText(this, wxID_ANY,
                                     _("Found compatible device attached, follow its data:"));
    // The font has to be set before GetBestSize below measures the text, or the width would be
    // that of the default font.
    m_labelHeader->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL,
                                  false, wxT("Arial")));
    // At least 250 pixels wide, and never narrower than its own text.
    m_labelHeader->SetMinSize(wxSize(wxMax(250, m_labelHeader->GetBestSize().x), -1));
    m_sizerText->Add(m_labelHeader, 0, wxEXPAND | wxALL, 5);

    // Zero rows means as many as needed. Cells fill from left to right in the order of the Add
    // calls, so each caption must be followed directly by its value.
    m_gridValues = new wxFlexGridSizer(0, 2, 0, 0);
    m_gridValues->AddGrowableCol(1, 0);
    m_gridValues->SetFlexibleDirection(wxBOTH);
    m_gridValues->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_sizerText->Add(m_gridValues, 1, wxEXPAND | wxLEFT, 20);

    m_labelManufacturer = new wxStaticText(this, wxID_ANY, _("Manufacturer:"));
    m_gridValues->Add(m_labelManufacturer, 0, rowFlags, 5);
    m_valueManufacturer = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueManufacturer->SetFont(valueFont);
    m_gridValues->Add(m_valueManufacturer, 0, rowFlags, 5);

    m_labelModel = new wxStaticText(this, wxID_ANY, _("Model:"));
    m_gridValues->Add(m_labelModel, 0, rowFlags, 5);
    m_valueModel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueModel->SetFont(valueFont);
    m_gridValues->Add(m_valueModel, 0, rowFlags, 5);

    m_labelSerial = new wxStaticText(this, wxID_ANY, _("Serial Number:"));
    m_gridValues->Add(m_labelSerial, 0, rowFlags, 5);
    m_valueSerial = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueSerial->SetFont(valueFont);
    m_gridValues->Add(m_valueSerial, 0, rowFlags, 5);

    m_labelSwVersion = new wxStaticText(this, wxID_ANY, _("SW Versione:"));
    m_gridValues->Add(m_labelSwVersion, 0, rowFlags, 5);
    m_valueSwVersion = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueSwVersion->SetFont(valueFont);
    m_gridValues->Add(m_valueSwVersion, 0, rowFlags, 5);

    m_labelAddress = new wxStaticText(this, wxID_ANY, _("Address:"));
    // The last row also gets the bottom border that rowFlags leaves out.
    m_gridValues->Add(m_labelAddress, 0, wxEXPAND | wxALL, 5);
    m_valueAddress = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueAddress->SetFont(valueFont);
    m_gridValues->Add(m_valueAddress, 0, wxEXPAND | wxALL, 5);

    m_sizerButtons = new wxBoxSizer(wxVERTICAL);
    m_sizerRoot->Add(m_sizerButtons, 0, wxEXPAND | wxALL, 5);

    // Not wxID_OK: only the handler closes the dialog through this button.
    m_btnOk = new wxButton(this, wxID_ANY, _("OK"));
    m_btnOk->SetDefault();
    m_sizerButtons->Add(m_btnOk, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

    this->SetName(wxT("dlgDeviceDataGUI"));
    this->SetSize(wxDefaultSize);
    // Fit measures the values while they are still empty; longer texts set later need a new layout
    // to get their room.
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // OnBtnOk is virtual, so the connection reaches an override in a derived class. The base
    // version only skips the event, which leaves the dialog open.
    m_btnOk->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgDeviceDataGUI::OnBtnOk), NULL, this);
}

dlgDeviceDataGUI::~dlgDeviceDataGUI()
{
    // The window base class destroys its children after this body, so the button still exists
    // here. The arguments must match those of Connect.
    m_btnOk->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgDeviceDataGUI::OnBtnOk), NULL,
                        this);
}
