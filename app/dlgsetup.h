#pragma once
// The settings dialog and, for the whole run, the holder of the program's settings. The main
// window creates one, hidden, and reads the four settings from its public fields.

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dynarray.h>

#include "gui/dlgSetupGUI.h"

class wxTranslationHelper;

class dlgSetupClass : public dlgSetupGUI {
public:
    dlgSetupClass(wxWindow* parent, wxTranslationHelper* translationHelper,
                  const wxString& iniPath);
    ~dlgSetupClass() override;

    // Reads the four settings from the settings file (defaults for what it lacks).
    bool LoadSettings();
    // Writes the language and the three settings the dialog can change.
    bool SaveSettings(long language);

    wxString DIR_FAR;
    uint8_t COMPort = 1;
    bool AutoStartOnSingleRev = false;
    bool AutoCloseOnEnd = false;

protected:
    wxTranslationHelper* m_translationHelper;
    wxString m_iniPath;
    std::vector<int> m_ports;
    int m_initialLanguage = 1;
    wxArrayString m_languageNames;
    wxArrayLong m_languageIds;
};
