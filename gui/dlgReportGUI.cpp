/*
 * Builds the result window of a headlight test: car data and equipment data side by side, the
 * overhaul data with its grid of measured values below them, and a row of three buttons at the
 * bottom. The constructor creates the captions with their texts and the values empty, fits and
 * centres the dialog, and connects the buttons last. A derived class fills the values through the
 * protected members and overrides the virtual button handlers. The destructor removes the
 * connections while the buttons still exist. Controls belong to the dialog and nested sizers to
 * the sizer above them, so none of them is deleted here.
 */
#include "gui/dlgReportGUI.h"

#include "gui/bitmap_resources.h"

dlgReportGUI::dlgReportGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // Comes before the BundleBitmap calls further down, which fetch the arrow pictures of the
    // result grid by name.
    EnsureBitmapResources();

    const wxFont captionFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             wxT("Arial"));
    const wxFont valueFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                           wxT("Arial"));
    // Headings share the bold font of the values and results the regular font of the captions, so
    // a change to either of those two fonts also changes the result grid.
    const wxFont headingFont = valueFont;
    const wxFont resultFont = captionFont;
    // Row flags of the caption/value grids: the first row has a border all round, the others
    // none above; the last rows are not centred vertically.
    const int firstCaption = wxALL | wxALIGN_CENTER_VERTICAL;
    // The first row ends with a 5 pixel border and the next row starts with none, so rows stand 5
    // pixels apart. Using the first-row flags throughout would double that to 10.
    const int firstValue = wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL;
    const int nextCaption = wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL;
    const int nextValue = wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND | wxALIGN_CENTER_VERTICAL;
    const int plainCaption = wxLEFT | wxRIGHT | wxBOTTOM;
    const int plainValue = wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND;
    // Dialog units scale with the font of the dialog, so these widths follow the system's text
    // size. The -1 passes through unconverted and leaves the height to the control. The conversion
    // needs the dialog to exist, which the base constructor has taken care of.
    const wxSize resultSize = wxDLG_UNIT(this, wxSize(120, -1));
    const wxSize headingSize = wxDLG_UNIT(this, wxSize(150, -1));
    const int iconFlags = wxALL | wxALIGN_CENTER_VERTICAL;
    // Left results have no border on their right side, where the empty column 4 and the border of
    // the second vertical line follow. Right results stand in the last column and keep a border on
    // all sides.
    const int leftResultFlags = wxLEFT | wxTOP | wxBOTTOM | wxEXPAND | wxALIGN_CENTER_VERTICAL;
    const int rightResultFlags = wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL;

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    m_sizerBoxes = new wxBoxSizer(wxHORIZONTAL);
    m_sizerRoot->Add(m_sizerBoxes, 0, wxEXPAND, 5);

    // Car data
    m_boxCar = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Car data")), wxVERTICAL);
    // Both boxes have proportion 1, so car and equipment share the width equally. wxEXPAND acts
    // across the sizer's direction, which makes the car box with its four rows as tall as the
    // equipment box with six.
    m_sizerBoxes->Add(m_boxCar, 1, wxALL | wxEXPAND, 10);

    // The grid has two columns and as many rows as its items need. Position comes only from the
    // order of the Add calls, so a caption added without its value would shift all later cells by
    // one. Column 1 is growable: values take the spare width and captions keep their own.
    m_gridCar = new wxFlexGridSizer(0, 2, 0, 0);
    m_gridCar->AddGrowableCol(1);
    m_gridCar->SetFlexibleDirection(wxBOTH);
    m_gridCar->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_boxCar->Add(m_gridCar, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);

    // The parent is the dialog and not the static box, as for the other controls inside the boxes.
    // The box must therefore be created first, so that it lies behind its contents.
    m_labelCarManufacturer = new wxStaticText(this, wxID_ANY, _("Manufacturer:"));
    m_labelCarManufacturer->SetFont(captionFont);
    m_gridCar->Add(m_labelCarManufacturer, 0, firstCaption, 5);
    m_valueCarManufacturer = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueCarManufacturer->SetFont(valueFont);
    m_gridCar->Add(m_valueCarManufacturer, 0, firstValue, 5);

    m_labelCarModel = new wxStaticText(this, wxID_ANY, _("Model:"));
    m_labelCarModel->SetFont(captionFont);
    m_gridCar->Add(m_labelCarModel, 0, nextCaption, 5);
    m_valueCarModel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueCarModel->SetFont(valueFont);
    m_gridCar->Add(m_valueCarModel, 0, nextValue, 5);

    m_labelCarPlate = new wxStaticText(this, wxID_ANY, _("Plate number:"));
    m_labelCarPlate->SetFont(captionFont);
    m_gridCar->Add(m_labelCarPlate, 0, nextCaption, 5);
    m_valueCarPlate = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueCarPlate->SetFont(valueFont);
    m_gridCar->Add(m_valueCarPlate, 0, nextValue, 5);

    m_labelCarChassis = new wxStaticText(this, wxID_ANY, _("Chassis number:"));
    m_labelCarChassis->SetFont(captionFont);
    m_gridCar->Add(m_labelCarChassis, 0, nextCaption, 5);
    m_valueCarChassis = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueCarChassis->SetFont(valueFont);
    m_gridCar->Add(m_valueCarChassis, 0, nextValue, 5);

    // Test equipment data
    m_boxEquipment = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY,
                                                          _("Test equipment data")),
                                          wxVERTICAL);
    m_sizerBoxes->Add(m_boxEquipment, 1, wxALL | wxEXPAND, 10);

    // Built like the car grid, with the same order rule: caption, then value.
    m_gridEquipment = new wxFlexGridSizer(0, 2, 0, 0);
    m_gridEquipment->AddGrowableCol(1);
    m_gridEquipment->SetFlexibleDirection(wxBOTH);
    m_gridEquipment->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_boxEquipment->Add(m_gridEquipment, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);

    m_labelEquipManufacturer = new wxStaticText(this, wxID_ANY, _("Manufacturer:"));
    m_labelEquipManufacturer->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipManufacturer, 0, firstCaption, 5);
    m_valueEquipManufacturer = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipManufacturer->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipManufacturer, 0, firstValue, 5);

    m_labelEquipModel = new wxStaticText(this, wxID_ANY, _("Model:"));
    m_labelEquipModel->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipModel, 0, nextCaption, 5);
    m_valueEquipModel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipModel->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipModel, 0, nextValue, 5);

    m_labelEquipHomologation = new wxStaticText(this, wxID_ANY, _("Homologation:"));
    m_labelEquipHomologation->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipHomologation, 0, nextCaption, 5);
    m_valueEquipHomologation = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipHomologation->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipHomologation, 0, nextValue, 5);

    m_labelEquipSerial = new wxStaticText(this, wxID_ANY, _("Serial Number:"));
    m_labelEquipSerial->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipSerial, 0, nextCaption, 5);
    m_valueEquipSerial = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipSerial->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipSerial, 0, nextValue, 5);

    m_labelEquipSoftwareVersion = new wxStaticText(this, wxID_ANY, _("Software version:"));
    m_labelEquipSoftwareVersion->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipSoftwareVersion, 0, plainCaption, 5);
    m_valueEquipSoftwareVersion = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipSoftwareVersion->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipSoftwareVersion, 0, plainValue, 5);

    m_labelEquipExpiration = new wxStaticText(this, wxID_ANY, _("Expiration date:"));
    m_labelEquipExpiration->SetFont(captionFont);
    m_gridEquipment->Add(m_labelEquipExpiration, 0, plainCaption, 5);
    m_valueEquipExpiration = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueEquipExpiration->SetFont(valueFont);
    m_gridEquipment->Add(m_valueEquipExpiration, 0, plainValue, 5);

    // Overhaul data
    m_boxOverhaul = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Overhaul data")),
                                         wxVERTICAL);
    // No top or bottom border: the two boxes above already end with a 10 pixel border of their
    // own.
    m_sizerRoot->Add(m_boxOverhaul, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);

    m_sizerOverhaul = new wxBoxSizer(wxVERTICAL);
    m_boxOverhaul->Add(m_sizerOverhaul, 0, wxEXPAND, 5);

    // Four columns hold two caption/value pairs per row. Height fills columns 0 and 1, tilt
    // columns 2 and 3, and the beam type starts the second row, whose last two cells stay empty.
    // Columns 1 and 3, the values, share the spare width.
    m_gridBeam = new wxFlexGridSizer(0, 4, 0, 0);
    m_gridBeam->AddGrowableCol(1);
    m_gridBeam->AddGrowableCol(3);
    m_gridBeam->SetFlexibleDirection(wxBOTH);
    m_gridBeam->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_sizerOverhaul->Add(m_gridBeam, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);

    m_labelBeamHeight = new wxStaticText(this, wxID_ANY, _("Beam height:"));
    m_labelBeamHeight->SetFont(captionFont);
    m_gridBeam->Add(m_labelBeamHeight, 0, firstCaption, 5);
    m_valueBeamHeight = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueBeamHeight->SetFont(valueFont);
    m_gridBeam->Add(m_valueBeamHeight, 0, firstValue, 5);

    m_labelBeamTilt = new wxStaticText(this, wxID_ANY, _("Beam tilt:"));
    m_labelBeamTilt->SetFont(captionFont);
    m_gridBeam->Add(m_labelBeamTilt, 0, firstCaption, 5);
    m_valueBeamTilt = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueBeamTilt->SetFont(valueFont);
    m_gridBeam->Add(m_valueBeamTilt, 0, firstValue, 5);

    m_labelBeamType = new wxStaticText(this, wxID_ANY, _("Beam type:"));
    m_labelBeamType->SetFont(captionFont);
    m_gridBeam->Add(m_labelBeamType, 0, nextCaption, 5);
    m_valueBeamType = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueBeamType->SetFont(valueFont);
    m_gridBeam->Add(m_valueBeamType, 0, plainValue, 5);

    // Results: rows per beam, an icon and a value per aim and headlight; column 4 stays empty.
    m_gridResults = new wxGridBagSizer(0, 0);
    m_gridResults->SetFlexibleDirection(wxBOTH);
    m_gridResults->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_sizerOverhaul->Add(m_gridResults, 0, wxALL | wxEXPAND, 5);

    // Unlike the grids above, this one places each item by an explicit row and column followed by
    // a span, so the order of the Add calls does not matter. Column 0 names the beam, 1 and 5 hold
    // the vertical lines, 2 and 6 the icons, 3 and 7 the values. Rows 2 to 4 belong to the first
    // beam and rows 6 to 8 to the high beam. The right side is the left side plus 4 columns, and
    // the high beam is the first beam plus 4 rows.
    m_lineLeft = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxLI_VERTICAL);
    // The span of 9 covers rows 0 to 8, the whole height of the grid. A row added at the bottom
    // means a longer span here and for the second line.
    m_gridResults->Add(m_lineLeft, wxGBPosition(0, 1), wxGBSpan(9, 1),
                       wxLEFT | wxRIGHT | wxEXPAND, 5);

    // Spans the icon and value columns. The window style centres the text within the label's
    // width, while the sizer flag centres the label across the two columns; both are needed for a
    // centred heading.
    m_labelLeft = new wxStaticText(this, wxID_ANY, _("LEFT"), wxDefaultPosition, headingSize,
                                   wxALIGN_CENTRE_HORIZONTAL);
    m_labelLeft->SetFont(headingFont);
    m_gridResults->Add(m_labelLeft, wxGBPosition(0, 2), wxGBSpan(1, 2),
                       wxTOP | wxALIGN_CENTER_HORIZONTAL, 10);

    m_labelRight = new wxStaticText(this, wxID_ANY, _("RIGHT"), wxDefaultPosition, headingSize,
                                    wxALIGN_CENTRE_HORIZONTAL);
    m_labelRight->SetFont(headingFont);
    m_gridResults->Add(m_labelRight, wxGBPosition(0, 6), wxGBSpan(1, 2),
                       wxTOP | wxALIGN_CENTER_HORIZONTAL, 10);

    m_lineRight = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxLI_VERTICAL);
    m_gridResults->Add(m_lineRight, wxGBPosition(0, 5), wxGBSpan(9, 1),
                       wxLEFT | wxRIGHT | wxEXPAND, 5);

    m_lineHeadings = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxLI_HORIZONTAL);
    m_gridResults->Add(m_lineHeadings, wxGBPosition(1, 0), wxGBSpan(1, 8),
                       wxTOP | wxBOTTOM | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5);

    // Caption of the rows whose members have Low in their names. It spans the three rows of
    // vertical aim, horizontal aim and lux, and is centred against them.
    m_labelLowBeam = new wxStaticText(this, wxID_ANY, _("Headlight"));
    m_labelLowBeam->SetFont(headingFont);
    m_gridResults->Add(m_labelLowBeam, wxGBPosition(2, 0), wxGBSpan(3, 1),
                       wxALL | wxALIGN_CENTER_VERTICAL, 15);

    // The UpDw picture marks each vertical aim row and SxDx each horizontal one. Each place gets a
    // static bitmap of its own, because a control can stand in only one cell.
    m_bitmapLowLeftVert = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("UpDw")));
    m_gridResults->Add(m_bitmapLowLeftVert, wxGBPosition(2, 2), wxGBSpan(1, 1), iconFlags, 5);
    // The given width becomes the minimum width, so the column keeps its room while the value is
    // empty. By default a static text takes the size of every new label; after values are written,
    // a new layout is needed for the text to fill its cell and stand centred again.
    m_valueLowLeftVert = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowLeftVert->SetFont(resultFont);
    m_gridResults->Add(m_valueLowLeftVert, wxGBPosition(2, 3), wxGBSpan(1, 1), leftResultFlags,
                       5);

    m_bitmapLowLeftHorz = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("SxDx")));
    m_gridResults->Add(m_bitmapLowLeftHorz, wxGBPosition(3, 2), wxGBSpan(1, 1), iconFlags, 5);
    m_valueLowLeftHorz = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowLeftHorz->SetFont(resultFont);
    m_gridResults->Add(m_valueLowLeftHorz, wxGBPosition(3, 3), wxGBSpan(1, 1), leftResultFlags,
                       5);

    // The lux row has no picture, so its cell in column 2 stays empty and the value still lines up
    // with the two above it.
    m_valueLowLeftLux = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowLeftLux->SetFont(resultFont);
    m_gridResults->Add(m_valueLowLeftLux, wxGBPosition(4, 3), wxGBSpan(1, 1), leftResultFlags, 5);

    // The right headlight repeats the left one 4 columns further on: the icon moves from column 2
    // to 6 and the value from 3 to 7.
    m_bitmapLowRightVert = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("UpDw")));
    m_gridResults->Add(m_bitmapLowRightVert, wxGBPosition(2, 6), wxGBSpan(1, 1), iconFlags, 5);
    m_valueLowRightVert = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowRightVert->SetFont(resultFont);
    m_gridResults->Add(m_valueLowRightVert, wxGBPosition(2, 7), wxGBSpan(1, 1), rightResultFlags,
                       5);

    m_bitmapLowRightHorz = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("SxDx")));
    m_gridResults->Add(m_bitmapLowRightHorz, wxGBPosition(3, 6), wxGBSpan(1, 1), iconFlags, 5);
    m_valueLowRightHorz = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowRightHorz->SetFont(resultFont);
    m_gridResults->Add(m_valueLowRightHorz, wxGBPosition(3, 7), wxGBSpan(1, 1), rightResultFlags,
                       5);

    m_valueLowRightLux = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueLowRightLux->SetFont(resultFont);
    m_gridResults->Add(m_valueLowRightLux, wxGBPosition(4, 7), wxGBSpan(1, 1), rightResultFlags,
                       5);

    m_lineBeams = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxLI_HORIZONTAL);
    m_gridResults->Add(m_lineBeams, wxGBPosition(5, 0), wxGBSpan(1, 8), wxTOP | wxBOTTOM | wxEXPAND,
                       5);

    // Same layout as the first beam, 4 rows lower: the caption moves from row 2 to row 6 and again
    // spans three rows.
    m_labelHighBeam = new wxStaticText(this, wxID_ANY, _("High Beam"));
    m_labelHighBeam->SetFont(headingFont);
    m_gridResults->Add(m_labelHighBeam, wxGBPosition(6, 0), wxGBSpan(3, 1),
                       wxALL | wxALIGN_CENTER_VERTICAL, 15);

    // For a high beam cell, take the row of the first beam and add 4. Horizontal aim, for example,
    // goes from row 3 to 3 + 4 = 7.
    m_bitmapHighLeftVert = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("UpDw")));
    m_gridResults->Add(m_bitmapHighLeftVert, wxGBPosition(6, 2), wxGBSpan(1, 1), iconFlags, 5);
    m_valueHighLeftVert = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighLeftVert->SetFont(resultFont);
    m_gridResults->Add(m_valueHighLeftVert, wxGBPosition(6, 3), wxGBSpan(1, 1), leftResultFlags,
                       5);

    m_bitmapHighLeftHorz = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("SxDx")));
    m_gridResults->Add(m_bitmapHighLeftHorz, wxGBPosition(7, 2), wxGBSpan(1, 1), iconFlags, 5);
    m_valueHighLeftHorz = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighLeftHorz->SetFont(resultFont);
    m_gridResults->Add(m_valueHighLeftHorz, wxGBPosition(7, 3), wxGBSpan(1, 1), leftResultFlags,
                       5);

    m_valueHighLeftLux = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                          resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighLeftLux->SetFont(resultFont);
    m_gridResults->Add(m_valueHighLeftLux, wxGBPosition(8, 3), wxGBSpan(1, 1), leftResultFlags,
                       5);

    // Both offsets apply here: the first beam's left vertical icon at (2, 2) becomes (2 + 4, 2 +
    // 4) = (6, 6).
    m_bitmapHighRightVert = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("UpDw")));
    m_gridResults->Add(m_bitmapHighRightVert, wxGBPosition(6, 6), wxGBSpan(1, 1), iconFlags, 5);
    m_valueHighRightVert = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                            resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighRightVert->SetFont(resultFont);
    m_gridResults->Add(m_valueHighRightVert, wxGBPosition(6, 7), wxGBSpan(1, 1),
                       rightResultFlags, 5);

    m_bitmapHighRightHorz = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("SxDx")));
    m_gridResults->Add(m_bitmapHighRightHorz, wxGBPosition(7, 6), wxGBSpan(1, 1), iconFlags, 5);
    m_valueHighRightHorz = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                            resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighRightHorz->SetFont(resultFont);
    m_gridResults->Add(m_valueHighRightHorz, wxGBPosition(7, 7), wxGBSpan(1, 1),
                       rightResultFlags, 5);

    // Last cell of the grid, (8, 7). It fixes the extent of 9 rows and 8 columns that the spans of
    // the lines are written for.
    m_valueHighRightLux = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           resultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_valueHighRightLux->SetFont(resultFont);
    m_gridResults->Add(m_valueHighRightLux, wxGBPosition(8, 7), wxGBSpan(1, 1), rightResultFlags,
                       5);

    // Only the two value columns grow, with equal weight, so left and right stay balanced when the
    // box is wider than the grid needs. Captions, lines and icons keep their widths.
    m_gridResults->AddGrowableCol(3);
    m_gridResults->AddGrowableCol(7);

    m_labelManualEntry = new wxStaticText(this, wxID_ANY, _("data is entered manually"));
    m_labelManualEntry->SetFont(wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC,
                                       wxFONTWEIGHT_NORMAL, false, wxT("Arial")));
    // A hidden control takes no room in its sizer, so Fit below does not count this note. Code
    // that shows it later must lay out or fit the dialog again, or the note has no place of its
    // own.
    m_labelManualEntry->Hide();
    m_boxOverhaul->Add(m_labelManualEntry, 0, wxLEFT | wxRIGHT, 10);

    // Buttons, pushed to the right by the spacer
    m_sizerButtons = new wxBoxSizer(wxHORIZONTAL);
    // The only item of the root sizer with proportion 1: if the dialog is taller than its contents
    // need, the extra height lands in this row, and wxALIGN_BOTTOM keeps the buttons at the lower
    // edge.
    m_sizerRoot->Add(m_sizerButtons, 1, wxLEFT | wxRIGHT | wxEXPAND, 10);

    m_sizerButtons->Add(0, 0, 1, 0, 5);

    // With wxID_OK, a click that the handler skips reaches the default handling of wxDialog, which
    // closes the dialog with that id. As there is no wxID_CANCEL button, Escape and the close box
    // in the title bar also act as a click on this button by default. Renaming or removing the id
    // changes all three.
    m_btnOk = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition,
                           wxDLG_UNIT(this, wxSize(72, 24)), 0);
    m_btnOk->SetDefault();
    m_btnOk->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                            wxT("Arial")));
    m_sizerButtons->Add(m_btnOk, 0, wxALL | wxALIGN_BOTTOM, 10);

    // wxDialog attaches no closing action to wxID_PRINT, so after printing the dialog stays open
    // unless the handler ends it. The fixed size is used instead of the best size, so a translated
    // caption has to fit into 72 by 24 dialog units.
    m_btnPrint = new wxButton(this, wxID_PRINT, _("Print"), wxDefaultPosition,
                              wxDLG_UNIT(this, wxSize(72, 24)), 0);
    m_btnPrint->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                               false, wxT("Arial")));
    m_sizerButtons->Add(m_btnPrint, 0, wxALL | wxALIGN_BOTTOM, 10);

    // wxID_ABORT is not closed by default either: the base handler only skips the event, and
    // ending the dialog is up to an override. Created last, the button also comes last in the tab
    // order.
    m_btnAbort = new wxButton(this, wxID_ABORT, _("Abort"), wxDefaultPosition,
                              wxDLG_UNIT(this, wxSize(72, 24)), 0);
    m_btnAbort->SetFont(wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                               false, wxT("Arial")));
    m_sizerButtons->Add(m_btnAbort, 0, wxALL | wxALIGN_BOTTOM, 10);

    this->SetName(wxT("dlgReportGUI"));
    this->SetSize(wxDefaultSize);
    // Must follow the creation of all controls, since it sizes the dialog from the sizers'
    // minimum. The values are empty at this point: results have their reserved width, but the car,
    // equipment and beam values have none, so long texts written later need another layout or fit.
    // Centring comes after Fit because it depends on the final size.
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // The handlers are virtual members called on this object, so overrides in a derived class are
    // reached without connecting anything again.
    m_btnOk->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnOk), NULL, this);
    m_btnPrint->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnPrint), NULL, this);
    m_btnAbort->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnAbort), NULL, this);
}

dlgReportGUI::~dlgReportGUI()
{
    // Each call repeats the event type, handler and target of its Connect; with a different
    // argument it would find nothing to remove. The buttons are destroyed by the base class only
    // after this body has run, so the pointers are still valid unless a derived class has
    // destroyed a button itself.
    m_btnOk->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnOk), NULL, this);
    m_btnPrint->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnPrint), NULL,
                           this);
    m_btnAbort->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgReportGUI::OnBtnAbort), NULL,
                           this);
}
