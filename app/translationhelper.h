#pragma once
// Finds the installed catalogs, sets up the locale of the chosen user-interface language and
// keeps that language as /UserInterface/Language in the settings file.

#include <vector>
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class wxApp;
class wxLocale;

class wxTranslationHelper {
public:
    // An empty search path means the executable's folder. useNativeConfig keeps the language in
    // the framework's own configuration store instead of the settings file.
    wxTranslationHelper(wxApp& app, const wxString& searchPath, bool useNativeConfig);
    ~wxTranslationHelper();
    wxTranslationHelper(const wxTranslationHelper&) = delete;
    wxTranslationHelper& operator=(const wxTranslationHelper&) = delete;

    void SetConfigPath(const wxString& path) { m_configPath = path; }

    // Reads (and on the first start stores) the language and sets up its locale and catalogs.
    // False when the language is not installed or the system cannot set the locale up. A
    // first-start language that cannot be written to the settings file is said in a box.
    bool Load();

    // The languages that can be chosen: English when the system language is recognised, then
    // every sub-folder of the catalog folder that names a language the settings file can store
    // and holds our catalog.
    void GetInstalledLanguages(wxArrayString& names, wxArrayLong& ids);

    wxLocale* GetLocale() const { return m_locale; }
    const wxString& GetSearchPath() const { return m_searchPath; }

private:
    // unstored: the system's language was to be stored on the first start and could not be.
    long ReadLanguage(bool& unstored);
    bool SetUpLocale(long language);

    wxApp& m_app;
    wxString m_searchPath;
    wxString m_configPath;
    wxLocale* m_locale = nullptr;
    bool m_useNativeConfig;
    std::vector<wxString> m_folders;  // the catalog folder of each installed language; English
                                      // offered for the system has none
};
