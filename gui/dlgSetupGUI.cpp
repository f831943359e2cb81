/*
 * Builds the settings dialog from top to bottom, fits the window to the result and only then
 * connects the events. The language and port selectors are created empty and the check boxes
 * unticked, so their contents have to come from a derived class, for which OnInit is the natural
 * place. Handlers are connected as pointers to virtual methods, so an override in the derived
 * class is the one that runs. The destructor undoes the same four connections.
 */
#include "gui/dlgSetupGUI.h"

#include "gui/bitmap_resources.h"

dlgSetupGUI::dlgSetupGUI(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    // Comes ahead of the BundleBitmap calls below, which ask for their icons by name.
    EnsureBitmapResources();

    m_sizerRoot = new wxBoxSizer(wxVERTICAL);
    this->SetSizer(m_sizerRoot);

    // The static box is created before the controls shown inside it. They are its siblings,
    // children of the dialog, and wxWidgets wants the box first so that it lies beneath them.
    m_boxLanguage = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Language")),
                                         wxHORIZONTAL);
    m_sizerRoot->Add(m_boxLanguage, 0, wxEXPAND | wxALL, 5);

    m_bitmapLanguage = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("language")),
                                          wxDefaultPosition, wxDefaultSize, 0);
    m_boxLanguage->Add(m_bitmapLanguage, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // wxCB_READONLY limits the user to the listed entries, and the list starts with none.
    m_comboLanguage = new wxBitmapComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                           wxDefaultSize, 0, NULL, wxCB_READONLY);
    // At least 22 pixels high, and never lower than the toolkit draws a combo box.
    m_comboLanguage->SetMinSize(wxSize(-1, wxMax(22, m_comboLanguage->GetBestSize().y)));
    m_boxLanguage->Add(m_comboLanguage, 1, wxALL, 5);

    m_boxPort = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Communication port")),
                                     wxVERTICAL);
    m_sizerRoot->Add(m_boxPort, 0, wxEXPAND | wxALL, 5);

    m_sizerPort = new wxBoxSizer(wxHORIZONTAL);
    // The flags name no side, so the border of 5 has no effect here; the controls inside bring
    // their own margins.
    m_boxPort->Add(m_sizerPort, 1, wxEXPAND, 5);

    m_bitmapPort = new wxStaticBitmap(this, wxID_ANY, BundleBitmap(wxT("plug")),
                                      wxDefaultPosition, wxDefaultSize, 0);
    m_sizerPort->Add(m_bitmapPort, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_choicePort = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, NULL, 0);
    // Expanding already fills the row's height, so no vertical alignment goes with it.
    m_sizerPort->Add(m_choicePort, 1, wxEXPAND | wxALL, 5);

    m_btnTest = new wxButton(this, wxID_ANY, _("Connection test"), wxDefaultPosition,
                             wxDefaultSize, 0);
    m_btnTest->SetToolTip(_("Communication test through the selected serial port"));
    m_boxPort->Add(m_btnTest, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    m_boxOptions = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Options")),
                                        wxVERTICAL);
    m_sizerRoot->Add(m_boxOptions, 0, wxEXPAND | wxALL, 5);

    m_checkAutoStartOnSingleRev = new wxCheckBox(
        this, wxID_ANY, _("Autostart when opening with only one overhaul"), wxDefaultPosition,
        wxDefaultSize, 0);
    m_checkAutoStartOnSingleRev->SetToolTip(_("Automatically starts the acquisition process when "
                                              "the program starts with only one overhaul pending"));
    m_boxOptions->Add(m_checkAutoStartOnSingleRev, 0, wxEXPAND | wxALL, 5);

    m_checkAutoCloseOnEnd = new wxCheckBox(this, wxID_ANY,
                                           _("Close program at the end of the overhaul"),
                                           wxDefaultPosition, wxDefaultSize, 0);
    m_checkAutoCloseOnEnd->SetToolTip(_("Close automatically the application upon successfull "
                                        "ending the acquisition process"));
    m_boxOptions->Add(m_checkAutoCloseOnEnd, 0, wxEXPAND | wxALL, 5);

    m_sizerButtons = new wxStdDialogButtonSizer();
    m_sizerRoot->Add(m_sizerButtons, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 10);

    // wxID_CANCEL supplies the stock label and needs no connection below: wxDialog itself closes
    // on this id, and the Escape key leads to it too.
    m_btnCancel = new wxButton(this, wxID_CANCEL);
    m_sizerButtons->SetCancelButton(m_btnCancel);

    // wxDialog has no default action for wxID_SAVE, so the dialog stays open unless an OnBtnSave
    // override ends it. SetDefault makes Enter press this button.
    m_btnSave = new wxButton(this, wxID_SAVE);
    m_btnSave->SetDefault();
    m_sizerButtons->SetAffirmativeButton(m_btnSave);
    // The two setters above only record the buttons. Realize puts them into the sizer in the
    // platform's usual order, so it must come after both.
    m_sizerButtons->Realize();

    this->SetName(wxT("dlgSetupGUI"));
    this->SetMinClientSize(wxSize(300, 300));
    this->SetSize(wxDefaultSize);
    // Fit measures the controls as they are now, so anything added to the layout has to come
    // before it, and centring needs the final size.
    m_sizerRoot->Fit(this);
    this->Centre(wxBOTH);

    // The init event is sent when the dialog is about to be shown, after the derived constructor
    // has finished, so an override can rely on its own members.
    this->Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(dlgSetupGUI::OnClose), NULL, this);
    this->Connect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(dlgSetupGUI::OnInit), NULL, this);
    m_btnTest->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgSetupGUI::OnBtnTest), NULL, this);
    m_btnSave->Connect(wxEVT_BUTTON, wxCommandEventHandler(dlgSetupGUI::OnBtnSave), NULL, this);
}

// Each Disconnect must repeat the event, method and sink of its Connect to find the entry. The
// buttons still exist here, since the base class destructors delete child windows after this body.
dlgSetupGUI::~dlgSetupGUI()
{
    this->Disconnect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(dlgSetupGUI::OnClose), NULL, this);
    this->Disconnect(wxEVT_INIT_DIALOG, wxInitDialogEventHandler(dlgSetupGUI::OnInit), NULL,
                     this);
    m_btnTest->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgSetupGUI::OnBtnTest), NULL,
                          this);
    m_btnSave->Disconnect(wxEVT_BUTTON, wxCommandEventHandler(dlgSetupGUI::OnBtnSave), NULL,
                          this);
}
