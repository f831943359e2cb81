/*
 * Builds the measurement window: vehicle and operator data in the left column, equipment data in
 * the right one, and Abort in the space beneath. The text fields start empty and are there for a
 * derived class to fill. ReadOnlyFields is the single list of them, which the constructor walks to
 * connect the focus event and the destructor walks to disconnect it. It reads the member pointers,
 * so it may be called only after the fields have been created. Layout, fitting and centring come
 * first and the event connections last.
 */
#include "gui/frmMeasurementGUI.h"

#include <wx/settings.h>

#include "gui/bitmap_resources.h"

frmMeasurementGUI::frmMeasurementGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    EnsureBitmapResources();

    // One small font for the captions and one larger bold font for the data, shared by all the
    // caption and field pairs below.
    const wxFont captionFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             wxT("Arial"));
    const wxFont fieldFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                           wxT("Arial"));
    // Some platforms draw read-only fields in grey; the normal window colour keeps the data
    // looking like ordinary fields. It is read once, when the window is built.
    const wxColour fieldBackground = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // The caption leaves out its bottom border and the field its top one, so the two stand
    // together as a pair. With a border of 5, the gap inside a pair is 0, and between a field and
    // the next caption it is 5 + 5 = 10.
    const int captionFlags = wxLEFT | wxRIGHT | wxTOP | wxEXPAND;
    const int fieldFlags = wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND;

    m_sizerMain = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerMain);

    // The controls are children of this panel rather than of the frame, so that wxTAB_TRAVERSAL
    // lets the Tab key move between them.
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                          wxT("panel"));
    m_sizerMain->Add(m_panel, 1, wxEXPAND, 5);

    m_sizerPanel = new wxBoxSizer(wxVERTICAL);
    m_panel->SetSizer(m_sizerPanel);

    // Proportion 0 gives the data row just the height its taller column needs; extra window height
    // goes to the bottom sizer.
    m_sizerTop = new wxBoxSizer(wxHORIZONTAL);
    m_sizerPanel->Add(m_sizerTop, 0, wxEXPAND | wxTOP, 5);

    m_sizerLeft = new wxBoxSizer(wxVERTICAL);
    m_sizerTop->Add(m_sizerLeft, 1, wxEXPAND, 5);

    // The box is a child of the panel, as are the controls drawn inside it, so it has to be
    // created before them to lie beneath them.
    m_boxVehicle = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, _("Vehicle data"),
                                                        wxDefaultPosition, wxDefaultSize, 0,
                                                        wxT("groupBox")),
                                        wxVERTICAL);
    m_sizerLeft->Add(m_boxVehicle, 0, wxALL | wxEXPAND, 10);

    m_labelManufacturer = new wxStaticText(m_panel, wxID_ANY, _("Manufacturer"), wxDefaultPosition,
                                           wxDefaultSize, 0, wxT("staticText"));
    m_labelManufacturer->SetFont(captionFont);
    m_boxVehicle->Add(m_labelManufacturer, 0, captionFlags, 5);

    // wxTE_READONLY stops the user from typing but not the program from setting the text. The
    // field can still take the focus, which is why the focus event is connected further down.
    m_textManufacturer = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                        wxT("text"));
    m_textManufacturer->SetBackgroundColour(fieldBackground);
    // Fonts are set before the Fit at the end, because the best height of a field depends on its
    // font.
    m_textManufacturer->SetFont(fieldFont);
    m_boxVehicle->Add(m_textManufacturer, 0, fieldFlags, 5);

    m_labelModel = new wxStaticText(m_panel, wxID_ANY, _("Model"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxT("staticText"));
    m_labelModel->SetFont(captionFont);
    m_boxVehicle->Add(m_labelModel, 0, captionFlags, 5);

    m_textModel = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    m_textModel->SetBackgroundColour(fieldBackground);
    m_textModel->SetFont(fieldFont);
    m_boxVehicle->Add(m_textModel, 0, fieldFlags, 5);

    m_labelPlate = new wxStaticText(m_panel, wxID_ANY, _("Plate Number"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxT("staticText"));
    m_labelPlate->SetFont(captionFont);
    m_boxVehicle->Add(m_labelPlate, 0, captionFlags, 5);

    m_textPlate = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    m_textPlate->SetBackgroundColour(fieldBackground);
    m_textPlate->SetFont(fieldFont);
    m_boxVehicle->Add(m_textPlate, 0, fieldFlags, 5);

    m_labelChassis = new wxStaticText(m_panel, wxID_ANY, _("Chassis number"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxT("staticText"));
    m_labelChassis->SetFont(captionFont);
    m_boxVehicle->Add(m_labelChassis, 0, captionFlags, 5);

    m_textChassis = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    m_textChassis->SetBackgroundColour(fieldBackground);
    m_textChassis->SetFont(fieldFont);
    m_boxVehicle->Add(m_textChassis, 0, fieldFlags, 5);

    // This stretching spacer takes up any height by which the right column exceeds the left,
    // keeping the operator box at the bottom of the row.
    m_sizerLeft->Add(0, 0, 1, wxEXPAND, 5);

    m_boxOperator = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, _("Operator"),
                                                         wxDefaultPosition, wxDefaultSize, 0,
                                                         wxT("groupBox")),
                                         wxVERTICAL);
    m_sizerLeft->Add(m_boxOperator, 0, wxALL | wxEXPAND, 10);

    // This field has no caption of its own: the title of the box around it serves as one.
    m_textOperator = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    m_textOperator->SetBackgroundColour(fieldBackground);
    m_textOperator->SetFont(fieldFont);
    m_boxOperator->Add(m_textOperator, 0, fieldFlags, 5);

    m_boxEquipment = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, _("Equipment data"),
                                                          wxDefaultPosition, wxDefaultSize, 0,
                                                          wxT("groupBox")),
                                          wxVERTICAL);
    // Both columns have proportion 1 and share the width equally as long as their contents fit. At
    // a client width of 800 each gets 400, and the margins of 10 on either side leave 380 for the
    // boxes.
    m_sizerTop->Add(m_boxEquipment, 1, wxALL | wxEXPAND, 10);

    m_labelEquipManufacturer = new wxStaticText(m_panel, wxID_ANY, _("Manufacturer"),
                                                wxDefaultPosition, wxDefaultSize, 0,
                                                wxT("staticText"));
    m_labelEquipManufacturer->SetFont(captionFont);
    m_boxEquipment->Add(m_labelEquipManufacturer, 0, captionFlags, 5);

    m_textEquipManufacturer = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                             wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                             wxT("text"));
    m_textEquipManufacturer->SetBackgroundColour(fieldBackground);
    m_textEquipManufacturer->SetFont(fieldFont);
    m_boxEquipment->Add(m_textEquipManufacturer, 0, fieldFlags, 5);

    m_labelEquipModel = new wxStaticText(m_panel, wxID_ANY, _("Model"), wxDefaultPosition,
                                         wxDefaultSize, 0, wxT("staticText"));
    m_labelEquipModel->SetFont(captionFont);
    m_boxEquipment->Add(m_labelEquipModel, 0, captionFlags, 5);

    m_textEquipModel = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                      wxT("text"));
    m_textEquipModel->SetBackgroundColour(fieldBackground);
    m_textEquipModel->SetFont(fieldFont);
    m_boxEquipment->Add(m_textEquipModel, 0, fieldFlags, 5);

    // The six equipment pairs follow the same pattern as the vehicle pairs. A new pair also needs
    // its field entered in ReadOnlyFields, or its focus event stays unconnected.
    m_labelHomologation = new wxStaticText(m_panel, wxID_ANY, _("Homologation Number"),
                                           wxDefaultPosition, wxDefaultSize, 0,
                                           wxT("staticText"));
    m_labelHomologation->SetFont(captionFont);
    m_boxEquipment->Add(m_labelHomologation, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    m_textHomologation = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                        wxT("text"));
    m_textHomologation->SetBackgroundColour(fieldBackground);
    m_textHomologation->SetFont(fieldFont);
    m_boxEquipment->Add(m_textHomologation, 0, fieldFlags, 5);

    m_labelSerial = new wxStaticText(m_panel, wxID_ANY, _("Serial number"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxT("staticText"));
    m_labelSerial->SetFont(captionFont);
    m_boxEquipment->Add(m_labelSerial, 0, captionFlags, 5);

    m_textSerial = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    m_textSerial->SetBackgroundColour(fieldBackground);
    m_textSerial->SetFont(fieldFont);
    m_boxEquipment->Add(m_textSerial, 0, fieldFlags, 5);

    m_labelSoftwareVersion = new wxStaticText(m_panel, wxID_ANY, _("Software version"),
                                              wxDefaultPosition, wxDefaultSize, 0,
                                              wxT("staticText"));
    m_labelSoftwareVersion->SetFont(captionFont);
    m_boxEquipment->Add(m_labelSoftwareVersion, 0, captionFlags, 5);

    m_textSoftwareVersion = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                           wxT("text"));
    m_textSoftwareVersion->SetBackgroundColour(fieldBackground);
    m_textSoftwareVersion->SetFont(fieldFont);
    m_boxEquipment->Add(m_textSoftwareVersion, 0, fieldFlags, 5);

    m_labelExpiration = new wxStaticText(m_panel, wxID_ANY, _("Expiration date"),
                                         wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    m_labelExpiration->SetFont(captionFont);
    m_boxEquipment->Add(m_labelExpiration, 0, captionFlags, 5);

    m_textExpiration = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxTE_READONLY, wxDefaultValidator,
                                      wxT("text"));
    m_textExpiration->SetBackgroundColour(fieldBackground);
    m_textExpiration->SetFont(fieldFont);
    m_boxEquipment->Add(m_textExpiration, 0, fieldFlags, 5);

    // Proportion 1 hands this sizer all the height that the data row leaves over.
    m_sizerBottom = new wxBoxSizer(wxVERTICAL);
    m_sizerPanel->Add(m_sizerBottom, 1, wxEXPAND, 5);

    // The spacer absorbs that height, so the button stays at the lower edge of the window.
    m_sizerBottom->Add(0, 0, 1, wxEXPAND, 5);

    // The size is in dialog units of the panel's font, so the button grows with the system font;
    // it is worked out before the button gets its own larger font.
    m_btnAbort = new wxButton(m_panel, wxID_ANY, _("Abort"), wxDefaultPosition,
                              wxDLG_UNIT(m_panel, wxSize(90, 36)), 0, wxDefaultValidator,
                              wxT("button"));
    m_btnAbort->SetFont(wxFont(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                               wxT("Arial")));
    m_btnAbort->SetToolTip(_("WARNING: this will abort the ongoing overhaul!"));
    // wxALIGN_RIGHT works here because the sizer is vertical: an item can be aligned only across
    // the sizer's direction.
    m_sizerBottom->Add(m_btnAbort, 0, wxALL | wxALIGN_RIGHT, 10);

    this->SetName(wxT("frmMeasurementGUI"));
    // Only the width gets a lower limit; -1 leaves the height to the contents.
    this->SetMinClientSize(wxSize(800, -1));
    this->SetSize(wxDefaultSize);
    // Fit measures the finished layout, so new controls must be added above this line. Centre
    // follows because it depends on the final size.
    m_sizerMain->Fit(this);
    this->Centre(wxBOTH);

    // Focus events are not command events and do not travel up to the parent, so a single
    // connection on the frame would not see them. Each field is therefore connected separately,
    // with the frame as the receiver.
    for (wxTextCtrl* field : ReadOnlyFields())
        field->Connect(wxEVT_SET_FOCUS, wxFocusEventHandler(frmMeasurementGUI::OnTextSetFocus),
                       NULL, this);
    // The macro takes the address of a virtual method, so the call lands in the override of the
    // derived class.
    m_btnAbort->Connect(wxEVT_BUTTON, wxCommandEventHandler(frmMeasurementGUI::OnBtnAbort), NULL,
                        this);
}

// Returns the pointers by value in a fixed array, and the loops use it directly, since a
// range-based for keeps the temporary alive until it ends. The length has to match the list: with
// one entry too few the last pointer would be null and the loops would call through it, while one
// too many does not compile. A twelfth field means changing the length here and in the
// declaration.
std::array<wxTextCtrl*, 11> frmMeasurementGUI::ReadOnlyFields() const
{
    return {m_textManufacturer, m_textModel,        m_textPlate,
            m_textChassis,      m_textOperator,     m_textEquipManufacturer,
            m_textEquipModel,   m_textHomologation, m_textSerial,
            m_textSoftwareVersion, m_textExpiration};
}

// Runs before the base classes delete the child windows, so the pointers from ReadOnlyFields are
// still good.
frmMeasurementGUI::~frmMeasurementGUI()
{
    // Event, method and receiver repeat those given to Connect, as Disconnect finds its entry by
    // comparing them.
    for (wxTextCtrl* field : ReadOnlyFields())
        field->Disconnect(wxEVT_SET_FOCUS,
                          wxFocusEventHandler(frmMeasurementGUI::OnTextSetFocus), NULL, this);
    m_btnAbort->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(frmMeasurementGUI::OnBtnAbort),
                           NULL, this);
}
