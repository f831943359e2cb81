#include "app/translationhelper.h"

#include <memory>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/languageids.h"
#include "app/settingsfile.h"
#include "gui/messagebox.h"

#define wxLOG_COMPONENT "TRANSLATION_HELPER"

namespace {

// A language without its region: this framework reports the regional variant ("Italian
// (Italy)") for the system and for folder names like "it_IT", while the stored ids and the
// catalogs name the language itself.
const wxLanguageInfo* PlainLanguage(const wxLanguageInfo* info)
{
    if (!info)
        return nullptr;
    const wxLanguageInfo* base = wxLocale::FindLanguageInfo(info->CanonicalName.BeforeFirst('_'));
    return base ? base : info;
}

int SystemLanguage()
{
    const int system = wxLocale::GetSystemLanguage();
    const wxLanguageInfo* info = PlainLanguage(wxLocale::GetLanguageInfo(system));
    return info ? info->Language : system;
}

// Takes a domain's catalog from the folder the language was found in, whatever that folder is
// called ("it", "it_IT", "Italian"); the framework itself looks only under the locale's own
// name. Domains not found there (the framework's own catalog, say) are looked up as usual.
class CatalogFolderLoader : public wxFileTranslationsLoader {
public:
    explicit CatalogFolderLoader(const wxString& folder) : m_folder(folder) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        const wxString file = m_folder + wxFILE_SEP_PATH + domain + ".mo";
        if (wxFileExists(file))
            return wxMsgCatalog::CreateFromFile(file, domain);
        return wxFileTranslationsLoader::LoadCatalog(domain, lang);
    }

private:
    wxString m_folder;
};

}  // namespace

wxTranslationHelper::wxTranslationHelper(wxApp& app, const wxString& searchPath,
                                         bool useNativeConfig)
    : m_app(app), m_searchPath(searchPath), m_useNativeConfig(useNativeConfig)
{
    if (m_searchPath.empty())
        m_searchPath = wxPathOnly(m_app.argv[0]);
}

wxTranslationHelper::~wxTranslationHelper()
{
    delete m_locale;
}

long wxTranslationHelper::ReadLanguage(bool& unstored)
{
    unstored = false;
    // The settings file, or (never asked for by the program) the framework's own store.
    std::unique_ptr<wxConfig> native;
    std::unique_ptr<SettingsFile> file;
    if (m_useNativeConfig)
        native = std::make_unique<wxConfig>(m_app.GetAppName(), wxString(), wxString(),
                                            wxString(), wxCONFIG_USE_GLOBAL_FILE);
    else
        file = std::make_unique<SettingsFile>(m_configPath, m_app.GetAppName());
    wxConfigBase& store = native ? static_cast<wxConfigBase&>(*native) : file->Config();

    long language = ReadLanguageSetting(store);
    if (language != wxLANGUAGE_UNKNOWN)
        return language;
    language = SystemLanguage();
    if (language == wxLANGUAGE_UNKNOWN)
        return wxLANGUAGE_ENGLISH;  // not stored: the next start asks the system again
    // A system language the format has no number for is used without being stored; so is any
    // language while the settings file cannot be read (the settings store says so, once).
    if (WriteLanguageSetting(store, static_cast<int>(language))) {
        if (native)
            native->Flush();
        else
            unstored = file->Store() == SettingsWrite::Failed;
    }
    return language;
}

bool wxTranslationHelper::Load()
{
    bool unstored = false;
    const long language = ReadLanguage(unstored);
    const bool loaded = SetUpLocale(language);
    // Said once the catalogs are in force, so in the language just set up.
    if (unstored)
        gui::MessageBox(wxString::Format(_("The language was not stored: the settings file "
                                           "\"%s\" cannot be written."),
                                         m_configPath),
                        _("Configuration error"), wxOK | wxICON_EXCLAMATION);
    return loaded;
}

bool wxTranslationHelper::SetUpLocale(long language)
{
    wxArrayString names;
    wxArrayLong ids;
    GetInstalledLanguages(names, ids);
    const int index = ids.Index(language);
    if (index == wxNOT_FOUND)
        return false;
    const wxString folder = m_folders[index];

    // The framework reports a locale the system lacks through the log, which would end up as a
    // modal box at the next idle time; the result below says it all.
    wxLogNull quiet;
    delete m_locale;
    m_locale = new wxLocale;
    m_locale->Init(static_cast<int>(language), wxLOCALE_LOAD_DEFAULT);
    if (language != wxLANGUAGE_ENGLISH) {
        wxLocale::AddCatalogLookupPathPrefix(m_searchPath);
        if (!folder.empty())
            wxTranslations::Get()->SetLoader(new CatalogFolderLoader(folder));
        m_locale->AddCatalog(m_app.GetAppName());
        m_locale->AddCatalog("wxstd");
        if (language == wxLANGUAGE_ITALIAN)
            m_locale->AddCatalog("wxmsw");  // a Windows catalog: absent on GTK, harmless
    }
    return m_locale->IsOk();
}

void wxTranslationHelper::GetInstalledLanguages(wxArrayString& names, wxArrayLong& ids)
{
    names.Clear();
    ids.Clear();
    m_folders.clear();

    if (!wxLocale::GetLanguageName(SystemLanguage()).empty()) {
        names.Add("English");
        ids.Add(wxLANGUAGE_ENGLISH);
        m_folders.emplace_back();
    }

    if (!wxDir::Exists(m_searchPath)) {
        // Fixed texts: without catalogs there is nothing to translate them with.
        gui::MessageBox("Could not find the translation files, a new installation should "
                             "solve the problem.",
                             "TAVO_ZEL9 installation problem", wxOK | wxICON_EXCLAMATION, nullptr,
                             wxString::Format("Directory \"%s\" DOES NOT EXIST!!!", m_searchPath));
        return;
    }

    wxLogNull quiet;
    wxDir dir(m_searchPath);
    if (!dir.IsOpened())
        return;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*", wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const wxLanguageInfo* info = PlainLanguage(wxLocale::FindLanguageInfo(name));
        // A language the settings file has no number for could be chosen but never stored.
        if (!info || LanguageToSettings(info->Language) < 0)
            continue;
        const wxString folder = m_searchPath + wxFILE_SEP_PATH + name;
        const wxString catalog = folder + wxFILE_SEP_PATH + m_app.GetAppName() + ".mo";
        wxLogVerbose("Searching for %s", catalog);
        if (wxFileExists(catalog)) {
            names.Add(info->Description);
            ids.Add(info->Language);
            m_folders.push_back(folder);
        }
    }
}
