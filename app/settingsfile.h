#pragma once
// The settings file beside the executable: groups, keys, defaults, and how it is read and
// written. The settings dialog object holds the values for the whole run; these functions do
// the file work so that it can be checked without a window.

#include <cstdint>
#include <memory>
#include <wx/string.h>

class wxConfigBase;
class wxFileConfig;

struct SettingsValues {
    wxString DIR_FAR;
    uint8_t COMPort = 1;  // only the low 8 bits of the stored number count
    bool AutoStartOnSingleRev = false;
    bool AutoCloseOnEnd = false;
};

// Where DIR_FAR points when the file does not say.
extern const wxChar* const kDefaultDirFar;

// Opens the settings file as the program always does: local file, read in whatever encoding its
// byte-order mark (or the lack of one) tells. It is always written back as UTF-8: the reader
// could not decode UTF-16 written without its mark. appName may be empty. A missing file opens
// empty and is not created.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& iniPath,
                                               const wxString& appName = wxString());

// Reads the four settings; a value that is absent or not a number gives its default.
SettingsValues ReadSettingsFile(const wxString& iniPath);

// The language entry, /UserInterface/Language, as the framework's wxLanguage: the stored
// number converted (app/languageids.h). wxLANGUAGE_UNKNOWN when absent or not chosen.
int ReadLanguageSetting(wxConfigBase& store);

// Stores the framework's language under its number in the format. A language the format has
// no number for leaves the entry as it was; false then.
bool WriteLanguageSetting(wxConfigBase& store, int language);

// Writes the language (a wxLanguage) and the three settings the dialog can change. DIR_FAR and every other
// entry of the file stay as they were; a missing file is created.
void WriteSettingsFile(const wxString& iniPath, const SettingsValues& values, long language);
