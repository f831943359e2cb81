/*
 * Builds a dialog that asks for a free-text note about a list of choices and has one button to
 * confirm it. The constructor stacks three sections from top to bottom, fits and centres the
 * dialog, then routes typed characters in the text box and the button click to virtual handlers
 * that a derived class can override. The choices text starts empty and is for the derived class to
 * fill.
 */
#include "gui/dlgNotesGUI.h"

#include "gui/bitmap_resources.h"

dlgNotesGUI::dlgNotesGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    EnsureBitmapResources();

    const wxFont textFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                          wxT("MS Shell Dlg 2"));

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    m_sizerUpper = new wxBoxSizer(wxVERTICAL);
    m_sizerRoot->Add(m_sizerUpper, 0, wxEXPAND, 5);

    m_labelInstruction = new wxStaticText(
        this, wxID_ANY, _("Write down notes explaining the reason for the choices below:"),
        wxDefaultPosition, wxDefaultSize, 0);
    m_labelInstruction->SetFont(textFont);
    m_sizerUpper->Add(m_labelInstruction, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 5);

    m_labelChoices = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, 0);
    m_labelChoices->SetFont(wxFont(11, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC,
                                   wxFONTWEIGHT_NORMAL, false, wxT("MS Shell Dlg 2")));
    // The 30 pixel border indents the list on both sides and also separates it from the prompt
    // below.
    m_sizerUpper->Add(m_labelChoices, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 30);

    m_sizerNotes = new wxBoxSizer(wxVERTICAL);
    m_sizerRoot->Add(m_sizerNotes, 1, wxEXPAND, 5);

    // The 320 is only label text here: the constructor sets no length limit on the box, so a
    // change of the limit has to change this wording too.
    m_labelPrompt = new wxStaticText(this, wxID_ANY, _("Write notes below, max 320 chars:"),
                                     wxDefaultPosition, wxDefaultSize, 0);
    m_labelPrompt->SetFont(textFont);
    m_sizerNotes->Add(m_labelPrompt, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);

    m_textNotes = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE);
    m_textNotes->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                                false, wxT("MS Shell Dlg 2")));
    // Only the height has a minimum. The box and its sizer both have proportion 1, so spare height
    // goes to the notes.
    m_textNotes->SetMinSize(wxSize(-1, 150));
    m_sizerNotes->Add(m_textNotes, 1, wxALL | wxEXPAND, 5);

    m_sizerButton = new wxBoxSizer(wxVERTICAL);
    m_sizerRoot->Add(m_sizerButton, 0, wxEXPAND, 5);

    // The id is not wxID_OK, so a click closes nothing unless the handler does. The close box in
    // the title bar by default ends the dialog with wxID_CANCEL, without passing through
    // OnBtnConfirm.
    m_btnConfirm = new wxButton(this, wxID_ANY, _("Confirm"), wxDefaultPosition,
                                wxDLG_UNIT(this, wxSize(90, 36)), 0);
    m_btnConfirm->SetDefault();
    m_btnConfirm->SetFont(wxFont(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD,
                                 false, wxT("Arial")));
    m_sizerButton->Add(m_btnConfirm, 0, wxALL | wxALIGN_RIGHT, 5);

    this->SetName(wxT("dlgNotesGUI"));
    this->SetSize(wxDLG_UNIT(this, wxSize(700, 262)));
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // Key events do not travel up to the dialog, so the handler is connected to the box itself. A
    // typed character is entered only if the handler skips the event.
    m_textNotes->Connect(wxEVT_CHAR, wxKeyEventHandler(dlgNotesGUI::OnNotesChar), NULL, this);
    m_btnConfirm->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgNotesGUI::OnBtnConfirm), NULL,
                          this);
}

dlgNotesGUI::~dlgNotesGUI()
{
    // Both controls are still alive here, since the base class destroys them later.
    m_textNotes->Disconnect(wxEVT_CHAR, wxKeyEventHandler(dlgNotesGUI::OnNotesChar), NULL, this);
    m_btnConfirm->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgNotesGUI::OnBtnConfirm), NULL,
                             this);
}
