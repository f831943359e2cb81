#pragma once
// The settings file beside the executable: groups, keys, defaults, and how it is read and
// written. The settings dialog object holds the values for the whole run; these functions do
// the file work so that it can be checked without a window.

#include <cstdint>
#include <memory>
#include <wx/string.h>

class wxFileConfig;

struct SettingsValues {
    wxString DIR_FAR;
    uint8_t COMPort = 1;  // only the low 8 bits of the stored number count
    bool AutoStartOnSingleRev = false;
    bool AutoCloseOnEnd = false;
};

// Where DIR_FAR points when the file does not say.
extern const wxChar* const kDefaultDirFar;

// Opens the settings file as the program always does: local file, automatic encoding.
// appName may be empty. A missing file opens empty and is not created.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& iniPath,
                                               const wxString& appName = wxString());

// Reads the four settings; a value that is absent or not a number gives its default.
SettingsValues ReadSettingsFile(const wxString& iniPath);

// Writes the language and the three settings the dialog can change. DIR_FAR and every other
// entry of the file stay as they were; a missing file is created.
void WriteSettingsFile(const wxString& iniPath, const SettingsValues& values, long language);
