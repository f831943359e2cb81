#include "app/settingsfile.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>

const wxChar* const kDefaultDirFar = wxS("C:\\TAVO\\DIR_FAR");

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& iniPath, const wxString& appName)
{
    return std::make_unique<wxFileConfig>(appName, wxString(), iniPath, wxString(),
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                          wxConvAuto());
}

SettingsValues ReadSettingsFile(const wxString& iniPath)
{
    SettingsValues values;
    auto config = OpenSettingsFile(iniPath);

    config->SetPath("/Paths");
    values.DIR_FAR = config->Read("DIR_FAR", kDefaultDirFar);

    config->SetPath("/Communication");
    long port = 1;
    config->Read("COMPort", &port, 1L);
    values.COMPort = static_cast<uint8_t>(port & 0xFF);

    config->SetPath("/Options");
    config->Read("AutoStartOnSingleRev", &values.AutoStartOnSingleRev, false);
    config->Read("AutoCloseOnEnd", &values.AutoCloseOnEnd, false);
    return values;
}

void WriteSettingsFile(const wxString& iniPath, const SettingsValues& values, long language)
{
    auto config = OpenSettingsFile(iniPath);

    config->SetPath("/UserInterface");
    config->Write("Language", language);

    config->SetPath("/Communication");
    config->Write("COMPort", static_cast<long>(values.COMPort));

    config->SetPath("/Options");
    config->Write("AutoStartOnSingleRev", values.AutoStartOnSingleRev ? 1L : 0L);
    config->Write("AutoCloseOnEnd", values.AutoCloseOnEnd ? 1L : 0L);

    config->Flush();
}
