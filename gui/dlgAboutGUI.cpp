/*
 * Builds the window layout of the about dialog in code. The constructor loads the pictures, nests
 * the sizers, fits the dialog to its contents and connects the events last; the destructor
 * disconnects them. The version, protocol, circulars and build labels are created empty, so the
 * first fit does not allow for their texts. The dialog owns the controls as its children and the
 * sizers through the root sizer, so nothing is deleted here.
 */
#include "gui/dlgAboutGUI.h"

#include "gui/bitmap_resources.h"

dlgAboutGUI::dlgAboutGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // Must come before BundleBitmap below, which finds "main" only once the bundle is loaded.
    EnsureBitmapResources();

    const wxFont titleFont(14, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                           wxT("Times New Roman"));
    const wxFont protocolFont(11, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, false,
                              wxT("Times New Roman"));

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    m_sizerTop = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 0 here and 1 for the bottom sizer give all spare height to the lower part. A
    // border applies only to sides named in the flags, so the 5 has no effect with wxEXPAND alone.
    m_sizerRoot->Add(m_sizerTop, 0, wxEXPAND, 5);

    m_bitmapMain = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("main")));
    m_sizerTop->Add(m_bitmapMain, 0, wxALL, 20);

    m_sizerInfo = new wxBoxSizer(wxVERTICAL);
    m_sizerTop->Add(m_sizerInfo, 1, wxEXPAND | wxALL, 5);

    m_sizerTitle = new wxBoxSizer(wxHORIZONTAL);
    m_sizerInfo->Add(m_sizerTitle, 0, wxEXPAND | wxTOP, 5);

    m_labelProduct = new wxStaticText(this, wxID_ANY, _("TAVO_ZEL9"));
    m_labelProduct->SetFont(titleFont);
    m_sizerTitle->Add(m_labelProduct, 0, wxEXPAND | wxALL, 5);

    m_labelVersion = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_labelVersion->SetFont(titleFont);
    // Proportion 1 gives this label the rest of the title row, next to the product name at its
    // natural width.
    m_sizerTitle->Add(m_labelVersion, 1, wxEXPAND | wxALL, 5);

    m_labelDirProtocol = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_labelDirProtocol->SetForegroundColour(wxColour(wxT("rgb(64,0,128)")));
    m_labelDirProtocol->SetFont(protocolFont);
    m_sizerInfo->Add(m_labelDirProtocol, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    m_labelProtocol = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_labelProtocol->SetForegroundColour(wxColour(wxT("rgb(128,0,0)")));
    m_labelProtocol->SetFont(protocolFont);
    m_sizerInfo->Add(m_labelProtocol, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    m_labelCirculars = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_labelCirculars->SetForegroundColour(wxColour(wxT("rgb(128,0,0)")));
    m_labelCirculars->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC,
                                     wxFONTWEIGHT_NORMAL, false, wxT("Times New Roman")));
    m_sizerInfo->Add(m_labelCirculars, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    m_labelBuild = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_labelBuild->SetFont(wxFont(9, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                                 false, wxT("Times New Roman")));
    m_sizerInfo->Add(m_labelBuild, 0, wxEXPAND | wxALL, 5);

    // An empty strip 30 pixels wide that keeps the texts away from the right edge.
    m_sizerTop->Add(30, 0, 0, wxEXPAND, 5);

    m_sizerBottom = new wxBoxSizer(wxVERTICAL);
    m_sizerRoot->Add(m_sizerBottom, 1, wxEXPAND, 5);

    m_lineSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxLI_HORIZONTAL);
    m_sizerBottom->Add(m_lineSeparator, 0, wxEXPAND | wxALL, 5);

    m_sizerNotice = new wxBoxSizer(wxHORIZONTAL);
    m_sizerBottom->Add(m_sizerNotice, 1, wxEXPAND, 5);

    // The width is in dialog units, which scale with the dialog's font; -1 leaves the height to
    // the control.
    m_labelNotice = new wxStaticText(
        this, wxID_ANY,
        _("This program is licensed for use at authorised vehicle-inspection stations only. "
          "Copying, changing or passing it on without the maker's written consent is "
          "forbidden."),
        wxDefaultPosition, wxDLG_UNIT(this, wxSize(200, -1)));
    m_sizerNotice->Add(m_labelNotice, 1, wxEXPAND | wxALL, 5);

    m_sizerClose = new wxBoxSizer(wxVERTICAL);
    m_sizerNotice->Add(m_sizerClose, 0, wxEXPAND, 5);

    m_btnClose = new wxButton(this, wxID_ANY, _("Close"));
    // Makes Enter press this button.
    m_btnClose->SetDefault();
    m_btnClose->SetFont(wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                               false, wxT("Tahoma")));
    // Only the height is fixed, at 100 pixels or more. With its border of 5 on both sides the
    // button makes the notice row at least 110 pixels high.
    m_btnClose->SetMinSize(wxSize(-1, 100));
    m_sizerClose->Add(m_btnClose, 1, wxALL, 5);

    this->SetName(wxT("dlgAboutGUI"));
    this->SetSize(wxDefaultSize);
    // Fit needs the finished sizer tree, and Centre needs the size that Fit sets. The dialog's
    // size therefore comes from its contents, not from the size argument.
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // The init event is sent when the dialog is shown, so OnInit runs after construction is
    // complete.
    this->Connect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(dlgAboutGUI::OnInit), NULL, this);
    m_btnClose->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgAboutGUI::OnBtnClose), NULL, this);
}

dlgAboutGUI::~dlgAboutGUI()
{
    // Disconnect finds an entry by the same event, handler and sink that Connect was given, so the
    // two lists must be changed together. The button still exists here, because the base class
    // destroys the children only after this body.
    this->Disconnect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(dlgAboutGUI::OnInit), NULL,
                     this);
    m_btnClose->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgAboutGUI::OnBtnClose), NULL,
                           this);
}
