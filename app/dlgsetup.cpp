#include "app/dlgsetup.h"

#include <optional>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/connectiontest.h"
#include "app/dlgdevicedata.h"
#include "app/languageids.h"
#include "app/portprobe.h"
#include "app/settingsfile.h"
#include "app/translationhelper.h"
#include "gui/messagebox.h"
#include "resources/resources.h"
#include "tester/tester_protocol.h"

namespace {

// Retry question of the connection test; true to try again.
bool AskRetry(wxWindow* parent, const wxString& message)
{
    return gui::MessageBox(message, _("Communication error"),
                           wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, parent) == wxID_YES;
}

void ConnectionTestError(const wxString& message)
{
    gui::MessageBox(message, _("Connection test error"), wxOK | wxICON_ERROR);
}

}  // namespace

wxString LanguageFlagName(long fileLanguage)
{
    if (fileLanguage == kSettingsLanguageEnglish)
        return "bmpFlagEN";
    if (fileLanguage == kSettingsLanguageItalian)
        return "bmpFlagIT";
    return wxString();
}

dlgSetupClass::dlgSetupClass(wxWindow* parent, wxTranslationHelper* translationHelper,
                             const wxString& iniPath)
    : dlgSetupGUI(parent, wxID_ANY, _("Program preferences"), wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE),
      m_translationHelper(translationHelper),
      m_iniPath(iniPath)
{
    LoadSettings();
}

dlgSetupClass::~dlgSetupClass() = default;

bool dlgSetupClass::LoadSettings()
{
    SettingsFile file(m_iniPath);
    const SettingsValues values = ReadSettings(file.Config());
    DIR_FAR = values.DIR_FAR;
    COMPort = values.COMPort;
    AutoStartOnSingleRev = values.AutoStartOnSingleRev;
    AutoCloseOnEnd = values.AutoCloseOnEnd;
    if (file.Readable())
        return true;
    // The main window reads the settings once per run, through here.
    gui::MessageBox(wxString::Format(_("The settings file \"%s\" cannot be read: the program "
                                       "runs with the default settings and stores nothing in "
                                       "it."),
                                     m_iniPath),
                    _("Configuration error"), wxOK | wxICON_EXCLAMATION);
    return false;
}

bool dlgSetupClass::SaveSettings(long language)
{
    SettingsValues values;
    values.DIR_FAR = DIR_FAR;
    values.COMPort = COMPort;
    values.AutoStartOnSingleRev = AutoStartOnSingleRev;
    values.AutoCloseOnEnd = AutoCloseOnEnd;
    wxString message;
    switch (WriteSettingsFile(m_iniPath, values, language)) {
    case SettingsWrite::Stored:
        return true;
    case SettingsWrite::Unreadable:
        message = _("The settings were not stored: the settings file \"%s\" cannot be read.");
        break;
    case SettingsWrite::Failed:
        message = _("The settings were not stored: the settings file \"%s\" cannot be written.");
        break;
    }
    // The fields were set before the write and stay in force: an operator who opens the dialog
    // again sees them and would take them for stored.
    message = wxString::Format(message, m_iniPath) + "\n\n" +
              _("The chosen port and options apply until the program ends; the language stays "
                "as it was.");
    gui::MessageBox(message, _("Configuration error"), wxOK | wxICON_ERROR);
    return false;
}

int dlgSetupClass::ShowModal()
{
    // GTK initialises a dialog only once it is on screen: the operator would see the
    // installation warning over a visible, still empty dialog.
    InitDialog();
    // Shown again, the dialog would get no keyboard focus of its own and Escape would not
    // reach it.
    SetFocus();
    return dlgSetupGUI::ShowModal();
}

void dlgSetupClass::OnInit(wxInitDialogEvent& event)
{
    event.Skip();  // the framework's own initialisation runs as well
    // Filled before it showed; the framework initialises a shown dialog once more (GTK).
    if (IsShown())
        return;
    wxBusyCursor busy;

    m_languageNames.Clear();
    m_languageIds.Clear();
    if (m_translationHelper)
        m_translationHelper->GetInstalledLanguages(m_languageNames, m_languageIds);
    m_initialLanguage = 1;
    if (m_translationHelper && m_translationHelper->GetLocale())
        m_initialLanguage = m_translationHelper->GetLocale()->GetLanguage();

    m_comboLanguage->Clear();
    for (size_t i = 0; i < m_languageIds.size(); ++i) {
        const wxString flag = LanguageFlagName(LanguageToSettings(m_languageIds[i]));
        const wxBitmap picture =
            flag.empty() ? wxNullBitmap : resources::Bitmap(flag.ToStdString());
        const int entry = m_comboLanguage->Append(m_languageNames[i], picture);
        if (m_languageIds[i] == m_initialLanguage)
            m_comboLanguage->SetSelection(entry);
    }

    m_ports.clear();
    m_choicePort->Clear();
    for (int port : OpenablePorts()) {
        const int entry = m_choicePort->Append(wxString::Format(_("Serial port COM%d"), port));
        if (port == COMPort)
            m_choicePort->SetSelection(entry);
        m_ports.push_back(port);
    }

    m_checkAutoStartOnSingleRev->SetValue(AutoStartOnSingleRev);
    m_checkAutoCloseOnEnd->SetValue(AutoCloseOnEnd);
}

void dlgSetupClass::OnBtnSave(wxCommandEvent&)
{
    const int port = m_choicePort->GetSelection();
    if (port != wxNOT_FOUND && static_cast<size_t>(port) < m_ports.size())
        COMPort = static_cast<uint8_t>(m_ports[port] & 0xFF);
    AutoStartOnSingleRev = m_checkAutoStartOnSingleRev->GetValue();
    AutoCloseOnEnd = m_checkAutoCloseOnEnd->GetValue();

    long language = m_initialLanguage;
    const int chosen = m_comboLanguage->GetSelection();
    if (chosen != wxNOT_FOUND && static_cast<size_t>(chosen) < m_languageIds.size())
        language = m_languageIds[chosen];

    // Not stored: the language stays as it is, and a restart would change nothing. The port and
    // options chosen hold until the program ends, as the box says.
    if (!SaveSettings(language)) {
        EndModal(-1);
        return;
    }
    if (m_translationHelper)
        m_translationHelper->Load();
    // Translated only now, so the box speaks the language just chosen.
    if (language != m_initialLanguage)
        gui::MessageBox(_("Restart the program for changes to take effect."),
                             _("Configuration changed"), wxOK | wxCENTRE);
    EndModal(-1);
}

void dlgSetupClass::OnClose(wxCloseEvent&)
{
    EndModal(0);
}

void dlgSetupClass::OnBtnTest(wxCommandEvent&)
{
    const int entry = m_choicePort->GetSelection();
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= m_ports.size()) {
        ConnectionTestError(_("No serial port is selected."));
        return;
    }
    const unsigned char port = static_cast<unsigned char>(m_ports[entry] & 0xFF);

    // The protocol object holds the port: leaving this block closes it, whatever happened.
    TesterProtocol link;
    link.m_address = 0;  // any tester answers
    wxString answer;
    for (;;) {
        std::optional<wxBusyCursor> busy(std::in_place);
        if (!link.OpenPort(port)) {
            busy.reset();
            if (AskRetry(this, _("Unable to open the selected communication port: check that "
                                 "the port isn't locked by another running program.\n\n"
                                 "Ritentare la connessione?")))
                continue;
            return;
        }
        const int result = link.SendCommand("ID", answer, 1000);
        busy.reset();
        if (result == TesterProtocol::Ok)
            break;
        if (AskRetry(this, _("Unable to talk with the card.\n\nTry again?")))
            continue;
        return;
    }

    TesterIdentity identity;
    switch (ReadTesterIdentity(answer, identity)) {
    case IdentityCheck::NotFar:
        ConnectionTestError(_("Found attached device but it is not of 'FAR' class."));
        return;
    case IdentityCheck::NoSpecData:
        ConnectionTestError(
            _("Found a compatible device but it hasn't sent its specification data."));
        return;
    case IdentityCheck::Ok:
        break;
    }
    dlgDeviceData result(this, identity.manufacturer, identity.model, identity.serial,
                         identity.softwareVersion, identity.address);
    result.ShowModal();
}
