#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "app/settingsfile.h"
#include "app/translationhelper.h"
#include "support/test_support.h"
#include "support/box_expect.h"
#include "tests/gui/gui_test_util.h"

using app_testing::ExpectBox;
using app_testing::kWarningBox;
using gui_test::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A catalog folder laid out as the installation does, with the Italian catalog of the build.
class Catalogs {
public:
    Catalogs() : m_folder(m_dir.File("locales")) { wxFileName::Mkdir(m_folder); }

    void AddLanguage(const wxString& sub, bool withCatalog = true)
    {
        wxFileName::Mkdir(m_folder + "/" + sub);
        if (withCatalog)
            wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                       m_folder + "/" + sub + "/" + wxTheApp->GetAppName() + ".mo");
    }
    const wxString& Folder() const { return m_folder; }
    wxString Ini() const { return m_dir.File("TAVO_ZEL9.ini"); }
    // A helper on this folder that keeps its language in Ini(), as the application sets it up.
    std::unique_ptr<wxTranslationHelper> Helper() const
    {
        auto helper = std::make_unique<wxTranslationHelper>(*wxTheApp, m_folder, false);
        helper->SetConfigPath(Ini());
        return helper;
    }
    void WriteLanguage(long id) const
    {
        WriteBytes(Ini(), "[UserInterface]\nLanguage=" + std::to_string(id) + "\n");
    }

private:
    TempDir m_dir;
    wxString m_folder;
};

// The system language as the framework reads it from the environment.
void SetSystemLanguage(const char* value)
{
    setenv("LC_ALL", value, 1);
    setenv("LANGUAGE", "", 1);
}

TEST(TranslationHelper, InstalledLanguagesFollowTheCatalogFolder)
{
    SetSystemLanguage("C.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    catalogs.AddLanguage("de", false);         // a language without our catalog
    catalogs.AddLanguage("not-a-language");
    catalogs.AddLanguage("en");                // English twice, both 58-like
    catalogs.AddLanguage("kab");  // Kabyle: newer than the file's numbers, so never storable
    auto helper = catalogs.Helper();

    wxArrayString names;
    wxArrayLong ids;
    names.Add("stale");
    EXPECT_NO_DIALOG(helper->GetInstalledLanguages(names, ids));
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(names[0], "English");  // offered first, for the recognised system language
    EXPECT_EQ(ids[0], wxLANGUAGE_ENGLISH);
    // Then the sub-folders, in the order the system lists them.
    wxArrayString rest;
    rest.Add(names[1]);
    rest.Add(names[2]);
    rest.Sort();
    EXPECT_EQ(rest[0], "English");
    EXPECT_EQ(rest[1], "Italian");
    EXPECT_EQ(ids[names.Index("Italian", true, true)], wxLANGUAGE_ITALIAN);
    EXPECT_EQ(ids[names.Index("English", true, true)], wxLANGUAGE_ENGLISH);
}

TEST(TranslationHelper, MissingCatalogFolderShowsTheInstallationWarning)
{
    SetSystemLanguage("C.UTF-8");
    TempDir dir;
    const wxString folder = dir.File("locales");
    wxTranslationHelper helper(*wxTheApp, folder, false);
    wxArrayString names;
    wxArrayLong ids;
    wxTEST_DIALOG(helper.GetInstalledLanguages(names, ids),
                  ExpectBox("Could not find the translation files, a new installation should "
                            "solve the problem.",
                            "TAVO_ZEL9 installation problem", wxOK | wxICON_EXCLAMATION)
                      .Extended("Directory \"" + folder + "\" DOES NOT EXIST!!!"));
    EXPECT_EQ(names, wxArrayString(1, "English"));

    // English still loads; any other stored language does not.
    helper.SetConfigPath(dir.File("a.ini"));
    WriteBytes(dir.File("a.ini"), "[UserInterface]\nLanguage=110\n");  // Italian
    bool loaded = true;
    wxTEST_DIALOG(loaded = helper.Load(),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("installation warning"));
    EXPECT_FALSE(loaded);
}

TEST(TranslationHelper, LoadItalianUsesOurCatalog)
{
    SetSystemLanguage("C.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    catalogs.WriteLanguage(110);  // Italian
    auto helper = catalogs.Helper();
    EXPECT_EQ(helper->GetLocale(), nullptr);

    bool loaded = false;
    EXPECT_NO_DIALOG(loaded = helper->Load());
    EXPECT_TRUE(loaded);
    ASSERT_NE(helper->GetLocale(), nullptr);
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ITALIAN);
    EXPECT_TRUE(helper->GetLocale()->IsLoaded(wxTheApp->GetAppName()));
    EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
    EXPECT_EQ(wxGetTranslation("Plate number"), "Targa");
}

TEST(TranslationHelper, LoadEnglishAddsNoCatalog)
{
    SetSystemLanguage("it_IT.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    catalogs.WriteLanguage(58);  // English
    auto helper = catalogs.Helper();
    // True where the system has an English locale; the texts are the English ids either way.
    EXPECT_EQ(helper->Load(), wxLocale::IsAvailable(wxLANGUAGE_ENGLISH));
    ASSERT_NE(helper->GetLocale(), nullptr);
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ENGLISH);
    EXPECT_FALSE(helper->GetLocale()->IsLoaded(wxTheApp->GetAppName()));
    EXPECT_EQ(wxGetTranslation("Execute"), "Execute");
}

TEST(TranslationHelper, FirstStartStoresTheSystemLanguage)
{
    // Stored as its number in the file's numbering; German is a language the program ships no
    // catalog for, but a station may add one (here the Italian catalog stands in for it).
    struct Case {
        const char* system;
        const char* folder;
        const char* stored;
        int language;
    };
    const Case cases[] = {
        {"it_IT.UTF-8", "it", "Language=110\n", wxLANGUAGE_ITALIAN},
        {"de_DE.UTF-8", "de", "Language=89\n", wxLANGUAGE_GERMAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SetSystemLanguage(c.system);
        Catalogs catalogs;
        catalogs.AddLanguage(c.folder);
        WriteBytes(catalogs.Ini(), "[Paths]\nDIR_FAR=/srv/in\n");
        auto helper = catalogs.Helper();
        EXPECT_TRUE(helper->Load());
        ASSERT_NE(helper->GetLocale(), nullptr);
        EXPECT_EQ(helper->GetLocale()->GetLanguage(), c.language);
        EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
        EXPECT_EQ(ReadBytes(catalogs.Ini()),
                  std::string("[Paths]\nDIR_FAR=/srv/in\n[UserInterface]\n") + c.stored);
    }
}

TEST(TranslationHelper, FirstStartThatCannotStoreTheLanguageSaysSoInIt)
{
    SetSystemLanguage("it_IT.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    // The settings path taken by a folder: no write can succeed, even as root.
    ASSERT_TRUE(wxMkdir(catalogs.Ini()));
    auto helper = catalogs.Helper();
    LogCapture log;
    bool loaded = false;
    wxTEST_DIALOG(loaded = helper->Load(),
                  ExpectBox(wxString::FromUTF8("La lingua non è stata salvata: il file delle "
                                               "impostazioni \"") +
                                catalogs.Ini() + wxString::FromUTF8("\" non può essere scritto."),
                            "Errore di configurazione", kWarningBox));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
    // The framework's own English complaint never reaches the operator.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    // Nor does the language's failed write leave a copy of the settings beside the file.
    EXPECT_TRUE(testing_support::FilesIn(wxFileName(catalogs.Ini()).GetPath()).empty());
}

TEST(TranslationHelper, FileThatCannotBeReadGetsNoLanguage)
{
    SetSystemLanguage("it_IT.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    // UTF-16 with one stray byte: read as empty, so the language looks not chosen yet.
    const std::string bytes = std::string("\xFF\xFE[\0P\0]\0\n\0", 10) + "x";
    WriteBytes(catalogs.Ini(), bytes);
    auto helper = catalogs.Helper();
    bool loaded = false;
    EXPECT_NO_DIALOG(loaded = helper->Load());  // the settings store says it, once
    EXPECT_TRUE(loaded);
    EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
    EXPECT_EQ(ReadBytes(catalogs.Ini()), bytes);
}

TEST(TranslationHelper, UnrecognisedSystemStoresNothingAndLoadsNothing)
{
    SetSystemLanguage("zz_QQ");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    auto helper = catalogs.Helper();
    wxArrayString names;
    wxArrayLong ids;
    helper->GetInstalledLanguages(names, ids);
    EXPECT_EQ(names, wxArrayString(1, "Italian"));
    EXPECT_FALSE(helper->Load());
    EXPECT_EQ(helper->GetLocale(), nullptr);
    EXPECT_FALSE(wxFileExists(catalogs.Ini()));
}

TEST(TranslationHelper, LanguageThatCannotBeLoadedKeepsTheCurrentLocale)
{
    SetSystemLanguage("C.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    catalogs.WriteLanguage(110);  // Italian
    auto helper = catalogs.Helper();
    ASSERT_TRUE(helper->Load());
    wxLocale* italian = helper->GetLocale();

    // This framework's own numbers for English and Italian name other languages in the file,
    // or none; a number the format does not have is left in the file as it is.
    for (long id : {0L, 123456L, 234L, -3L, static_cast<long>(wxLANGUAGE_ITALIAN),
                    static_cast<long>(wxLANGUAGE_ENGLISH)}) {
        catalogs.WriteLanguage(id);
        bool loaded = true;
        EXPECT_NO_DIALOG(loaded = helper->Load());
        EXPECT_FALSE(loaded) << id;
        EXPECT_EQ(helper->GetLocale(), italian);
        EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
        EXPECT_EQ(ReadBytes(catalogs.Ini()), "[UserInterface]\nLanguage=" + std::to_string(id) + "\n");
    }
}

// The system's locales looked for in an empty folder only (the C library reads LOCPATH at each
// change of locale, instead of the locales installed), restored when it goes.
class NoSystemLocales {
public:
    NoSystemLocales()
    {
        if (const char* old = getenv("LOCPATH"))
            m_old = old;
        m_had = getenv("LOCPATH") != nullptr;
        setenv("LOCPATH", m_empty.Path().fn_str(), 1);
    }
    ~NoSystemLocales()
    {
        if (m_had)
            setenv("LOCPATH", m_old.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }

private:
    TempDir m_empty;
    std::string m_old;
    bool m_had = false;
};

TEST(TranslationHelper, LocaleTheSystemLacksFailsWithoutABox)
{
    // An installed language whose system locale the machine lacks, whichever it has.
    SetSystemLanguage("C.UTF-8");
    Catalogs catalogs;
    catalogs.AddLanguage("it");
    catalogs.WriteLanguage(58);  // English
    auto helper = catalogs.Helper();
    const NoSystemLocales none;
    ASSERT_FALSE(wxLocale::IsAvailable(wxLANGUAGE_ENGLISH));
    bool loaded = true;
    EXPECT_NO_DIALOG(loaded = helper->Load());
    EXPECT_FALSE(loaded);
    ASSERT_NE(helper->GetLocale(), nullptr);  // kept, as a failed set-up leaves it
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ENGLISH);
    wxTheApp->ProcessIdle();                 // no log box turns up later either
}

TEST(TranslationHelper, CatalogFolderMayNameTheRegionOrTheLanguage)
{
    for (const char* folder : {"it", "it_IT", "Italian", "italian"}) {
        SCOPED_TRACE(folder);
        SetSystemLanguage("it_IT.UTF-8");
        Catalogs catalogs;
        catalogs.AddLanguage(folder);
        auto helper = catalogs.Helper();
        wxArrayString names;
        wxArrayLong ids;
        helper->GetInstalledLanguages(names, ids);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(names[1], "Italian");
        EXPECT_EQ(ids[1], wxLANGUAGE_ITALIAN);

        ASSERT_TRUE(helper->Load());  // first start: the system's language, stored
        EXPECT_NE(ReadBytes(catalogs.Ini()).find("Language=110\n"), std::string::npos);
        EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ITALIAN);
        EXPECT_TRUE(helper->GetLocale()->IsLoaded(wxTheApp->GetAppName()));
        EXPECT_EQ(wxGetTranslation("Execute"), "Esegui");
        helper.reset();
        EXPECT_EQ(wxGetTranslation("Execute"), "Execute");
    }
}

}  // namespace
