#pragma once
// The settings dialog (layout partner: gui/dlgSetupGUI) and, for the whole run, the holder of
// the program's settings. The main window creates one, hidden, reads the four settings from its
// public fields and shows the same object from its Preferences tool every time.

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dynarray.h>

#include "gui/dlgSetupGUI.h"

class wxTranslationHelper;

// Name of the flag picture shown beside a language, for the language number of the settings
// file (58 English, 110 Italian); empty for a language without a flag.
wxString LanguageFlagName(long fileLanguage);

class dlgSetupClass : public dlgSetupGUI {
public:
    dlgSetupClass(wxWindow* parent, wxTranslationHelper* translationHelper,
                  const wxString& iniPath);
    ~dlgSetupClass() override;

    // Reads the four settings from the settings file (defaults for what it lacks). A file that
    // cannot be read is said in a box; false then.
    bool LoadSettings();
    // Writes the language and the three settings the dialog can change. When they could not be
    // stored a box says why, and that the fields hold until the program ends; false then.
    bool SaveSettings(long language);

    // Fills the dialog (and says what is wrong with the installation) before it shows, and puts
    // the keyboard focus inside it, on every showing.
    int ShowModal() override;

    wxString DIR_FAR;
    uint8_t COMPort = 1;
    bool AutoStartOnSingleRev = false;
    bool AutoCloseOnEnd = false;

protected:
    // Each showing fills the controls afresh from the settings and the ports open now.
    void OnInit(wxInitDialogEvent& event) override;
    // Stores the controls into the settings, writes them, loads the language; ends with -1.
    void OnBtnSave(wxCommandEvent& event) override;
    // The close box ends with 0 and saves nothing.
    void OnClose(wxCloseEvent& event) override;
    // Asks the tester on the chosen port for its identification and shows it.
    void OnBtnTest(wxCommandEvent& event) override;

    wxTranslationHelper* m_translationHelper;
    wxString m_iniPath;
    std::vector<int> m_ports;
    int m_initialLanguage = 1;
    wxArrayString m_languageNames;
    wxArrayLong m_languageIds;
};
