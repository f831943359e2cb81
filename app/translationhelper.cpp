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

#include "app/settingsfile.h"
#include "gui/messagebox.h"

#define wxLOG_COMPONENT "TRANSLATION_HELPER"

namespace {

// The system's language as a plain language: this framework reports the regional variant
// ("Italian (Italy)"), while catalog folders and stored ids name the language itself.
int SystemLanguage()
{
    const int system = wxLocale::GetSystemLanguage();
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(system);
    if (!info)
        return system;
    const wxLanguageInfo* base = wxLocale::FindLanguageInfo(info->CanonicalName.BeforeFirst('_'));
    return base ? base->Language : system;
}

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

long wxTranslationHelper::ReadLanguage()
{
    // The settings file, or (never asked for by the program) the framework's own store.
    std::unique_ptr<wxConfigBase> store;
    if (m_useNativeConfig)
        store = std::make_unique<wxConfig>(m_app.GetAppName(), wxString(), wxString(), wxString(),
                                           wxCONFIG_USE_GLOBAL_FILE);
    else
        store = OpenSettingsFile(m_configPath, m_app.GetAppName());

    store->SetPath("UserInterface");
    long language = store->Read("Language", static_cast<long>(wxLANGUAGE_UNKNOWN));
    if (language == wxLANGUAGE_UNKNOWN) {
        const int system = SystemLanguage();
        if (system == wxLANGUAGE_UNKNOWN) {
            language = wxLANGUAGE_ENGLISH;  // not stored: the next start asks the system again
        } else {
            language = system;
            store->Write("Language", language);
            store->Flush();
        }
    }
    return language;
}

bool wxTranslationHelper::Load()
{
    const long language = ReadLanguage();

    wxArrayString names;
    wxArrayLong ids;
    GetInstalledLanguages(names, ids);
    if (ids.Index(language) == wxNOT_FOUND)
        return false;

    // The framework reports a locale the system lacks through the log, which would end up as a
    // modal box at the next idle time; the result below says it all.
    wxLogNull quiet;
    delete m_locale;
    m_locale = new wxLocale;
    m_locale->Init(static_cast<int>(language), wxLOCALE_LOAD_DEFAULT);
    if (language != wxLANGUAGE_ENGLISH) {
        wxLocale::AddCatalogLookupPathPrefix(m_searchPath);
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

    if (!wxLocale::GetLanguageName(SystemLanguage()).empty()) {
        names.Add("English");
        ids.Add(wxLANGUAGE_ENGLISH);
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
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
        if (!info)
            continue;
        const wxString catalog = m_searchPath + wxFILE_SEP_PATH + name + wxFILE_SEP_PATH +
                                 m_app.GetAppName() + ".mo";
        wxLogVerbose("Searching for %s", catalog);
        if (wxFileExists(catalog)) {
            names.Add(info->Description);
            ids.Add(info->Language);
        }
    }
}
