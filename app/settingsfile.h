#pragma once
// The settings file beside the executable: groups, keys, defaults, and how it is read and
// written. The settings dialog object holds the values for the whole run; these functions do
// the file work so that it can be checked without a window.

#include <cstdint>
#include <memory>
#include <string>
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

// What became of a write.
enum class SettingsWrite {
    Stored,
    Unreadable,  // the file cannot be read: it is never written, or its entries would be lost
    Failed,      // the file could not be written (a folder the operator cannot write, say)
};

// The settings file opened for one operation: only the file itself, in whatever encoding its
// byte-order mark (or the lack of one) tells, always written back as UTF-8 (the reader could
// not decode UTF-16 written without its mark). A missing file opens empty and is not created
// by reading. The framework's own messages about opening and storing the file never reach the
// operator: the callers say what went wrong. appName may be empty.
class SettingsFile {
public:
    explicit SettingsFile(const wxString& iniPath, const wxString& appName = wxString());
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // False when the file is there but cannot be read, or its text cannot be decoded (a
    // byte-order mark whose text does not follow it): it then reads as empty.
    bool Readable() const { return m_readable; }
    wxFileConfig& Config() { return *m_config; }

    // Writes what was changed through Config() to the file: through a temporary file beside it,
    // which replaces it whole; a write that fails leaves the old file and nothing else. Nothing
    // is written otherwise (not when the object goes).
    SettingsWrite Store();

private:
    wxString m_path;
    std::unique_ptr<wxFileConfig> m_config;
    std::string m_opened;  // the file's text as the entries read when it was opened
    bool m_readable = true;
};

// Reads the four settings; a value that is absent or not a number gives its default.
SettingsValues ReadSettings(wxConfigBase& config);
SettingsValues ReadSettingsFile(const wxString& iniPath);

// The language entry, /UserInterface/Language, as the framework's wxLanguage: the stored
// number converted (app/languageids.h). wxLANGUAGE_UNKNOWN when absent or not chosen.
int ReadLanguageSetting(wxConfigBase& store);

// Stores the framework's language under its number in the format. A language the format has
// no number for leaves the entry as it was; false then.
bool WriteLanguageSetting(wxConfigBase& store, int language);

// Writes the language (a wxLanguage) and the three settings the dialog can change. DIR_FAR and
// every other entry of the file stay as they were; a missing file is created.
SettingsWrite WriteSettingsFile(const wxString& iniPath, const SettingsValues& values,
                                long language);
