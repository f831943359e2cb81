#include "app/dlgsetup.h"

#include "app/settingsfile.h"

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
    const SettingsValues values = ReadSettingsFile(m_iniPath);
    DIR_FAR = values.DIR_FAR;
    COMPort = values.COMPort;
    AutoStartOnSingleRev = values.AutoStartOnSingleRev;
    AutoCloseOnEnd = values.AutoCloseOnEnd;
    return true;
}

bool dlgSetupClass::SaveSettings(long language)
{
    SettingsValues values;
    values.DIR_FAR = DIR_FAR;
    values.COMPort = COMPort;
    values.AutoStartOnSingleRev = AutoStartOnSingleRev;
    values.AutoCloseOnEnd = AutoCloseOnEnd;
    WriteSettingsFile(m_iniPath, values, language);
    return true;
}
