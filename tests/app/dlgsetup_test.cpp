#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "app/dlgsetup.h"
#include "app/settingsfile.h"
#include "app/translationhelper.h"
#include "support/box_expect.h"
#include "support/folder_faults.h"
#include "support/test_support.h"
#include "tests/app/setup_dialog.h"
#include "tests/tester/simulated_tester.h"

using app_testing::Click;
using app_testing::ExpectBox;
using app_testing::kErrorBox;
using app_testing::kWarningBox;
using app_testing::RunModal;
using app_testing::TestSetup;
using testing_support::FilesIn;
using testing_support::FolderFault;
using testing_support::FolderState;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

TEST(SetupDialog, HoldsTheFileSettingsAndWritesThemBack)
{
    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    WriteBytes(ini, "[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=300\n"
                    "[Options]\nAutoStartOnSingleRev=1\nAutoCloseOnEnd=0\n");
    wxFrame parent(nullptr, wxID_ANY, "parent");
    dlgSetupClass* setup = new dlgSetupClass(&parent, nullptr, ini);
    EXPECT_FALSE(setup->IsShown());
    EXPECT_EQ(setup->GetTitle(), "Program preferences");
    EXPECT_EQ(setup->DIR_FAR, "/srv/in");
    EXPECT_EQ(setup->COMPort, 44);
    EXPECT_TRUE(setup->AutoStartOnSingleRev);
    EXPECT_FALSE(setup->AutoCloseOnEnd);

    setup->COMPort = 9;
    setup->AutoStartOnSingleRev = false;
    setup->AutoCloseOnEnd = true;
    setup->DIR_FAR = "/changed/in/memory";
    EXPECT_TRUE(setup->SaveSettings(wxLANGUAGE_ENGLISH));  // stored as the file's number
    const std::string text = ReadBytes(ini);
    for (const char* line : {"DIR_FAR=/srv/in", "COMPort=9", "AutoStartOnSingleRev=0",
                             "AutoCloseOnEnd=1", "Language=58"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing in:\n" << text;

    // Reading again gives what was saved.
    setup->COMPort = 1;
    EXPECT_TRUE(setup->LoadSettings());
    EXPECT_EQ(setup->COMPort, 9);
    EXPECT_TRUE(setup->AutoCloseOnEnd);
    EXPECT_EQ(setup->DIR_FAR, "/srv/in");
}

TEST(SetupDialog, FlagsFollowTheFileLanguageNumbers)
{
    EXPECT_EQ(LanguageFlagName(58), "bmpFlagEN");
    EXPECT_EQ(LanguageFlagName(110), "bmpFlagIT");
    for (long other : {0L, 1L, 59L, 109L, static_cast<long>(wxLANGUAGE_GERMAN)})
        EXPECT_EQ(LanguageFlagName(other), "") << other;
}

// A settings file that stores this port and these options.
wxString StoredSettings(const TempDir& dir, unsigned port, bool autoStart = false,
                        bool autoClose = false)
{
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    WriteBytes(ini, "[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=" + std::to_string(port) +
                        "\n[Options]\nAutoStartOnSingleRev=" + (autoStart ? "1" : "0") +
                        "\nAutoCloseOnEnd=" + (autoClose ? "1" : "0") + "\n");
    return ini;
}

// Other cases of this executable may have testers of their own on other numbers at the same
// time, and the machine may have /dev/ttyS* nodes: only the numbers a case claimed are its own.
TEST(SetupDialog, ListsThePortsThatCanBeOpenedNow)
{
    testersim::TesterSimulator first, second, held;
    const unsigned a = first.StartOnFreePort();
    const unsigned b = second.StartOnFreePort();
    const unsigned c = held.StartOnFreePort();
    ASSERT_TRUE(a && b && c);
    SerialPort other(nullptr);  // the port another program holds
    ASSERT_TRUE(other.Open(static_cast<uint8_t>(c), 9600, 8, 0, 0, 0));

    TempDir dir;
    TestSetup setup(nullptr, nullptr, StoredSettings(dir, b, true, false));
    setup.InitDialog();

    ASSERT_NE(setup.EntryOf(a), wxNOT_FOUND);
    ASSERT_NE(setup.EntryOf(b), wxNOT_FOUND);
    EXPECT_EQ(setup.EntryOf(c), wxNOT_FOUND);
    EXPECT_TRUE(std::is_sorted(setup.m_ports.begin(), setup.m_ports.end()));
    ASSERT_EQ(setup.m_choicePort->GetCount(), setup.m_ports.size());
    EXPECT_EQ(setup.m_choicePort->GetString(setup.EntryOf(a)),
              wxString::Format("Serial port COM%u", a));
    EXPECT_EQ(setup.m_choicePort->GetSelection(), setup.EntryOf(b));  // the stored one
    EXPECT_TRUE(setup.m_checkAutoStartOnSingleRev->GetValue());
    EXPECT_FALSE(setup.m_checkAutoCloseOnEnd->GetValue());

    // The stored port is held by someone else: it is not listed, nothing is selected, and Save
    // keeps it.
    setup.COMPort = static_cast<uint8_t>(c);
    int result = 0;
    result = RunModal(setup, [&] {
        EXPECT_EQ(setup.m_choicePort->GetSelection(), wxNOT_FOUND);
        EXPECT_NO_DIALOG(Click(setup.m_btnSave));
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(setup.COMPort, c);

    // Every showing probes again: the port let go is offered, and selected as the stored one.
    other.Close();
    setup.InitDialog();
    EXPECT_NE(setup.EntryOf(c), wxNOT_FOUND);
    EXPECT_EQ(setup.m_choicePort->GetSelection(), setup.EntryOf(c));
}

// Port 0 from the file never matches a probed port.
TEST(SetupDialog, PortZeroSelectsNothing)
{
    testersim::TesterSimulator tester;
    ASSERT_NE(tester.StartOnFreePort(), 0u);
    TempDir dir;
    TestSetup setup(nullptr, nullptr, StoredSettings(dir, 256));
    EXPECT_EQ(setup.COMPort, 0);
    setup.InitDialog();
    EXPECT_EQ(setup.EntryOf(0), wxNOT_FOUND);
    EXPECT_EQ(setup.m_choicePort->GetSelection(), wxNOT_FOUND);
}

TEST(SetupDialog, OnlySaveStoresWhatTheOperatorChanged)
{
    testersim::TesterSimulator stored, chosen;
    const unsigned oldPort = stored.StartOnFreePort();
    const unsigned newPort = chosen.StartOnFreePort();
    ASSERT_TRUE(oldPort && newPort);

    struct Case {
        const char* how;
        std::function<void(TestSetup&)> end;
        int result;
        bool saved;
    };
    const Case cases[] = {
        {"Save", [](TestSetup& s) { Click(s.m_btnSave); }, -1, true},
        {"Cancel", [](TestSetup& s) { Click(s.m_btnCancel); }, wxID_CANCEL, false},
        {"Escape",
         [](TestSetup& s) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&s);
             s.ProcessWindowEvent(key);
         },
         wxID_CANCEL, false},
        {"close box", [](TestSetup& s) { s.Close(); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const wxString ini = StoredSettings(dir, oldPort, false, true);
        const std::string before = ReadBytes(ini);
        TestSetup setup(nullptr, nullptr, ini);
        int result = 0;
        result = RunModal(setup, [&] {
            setup.ChoosePort(static_cast<int>(newPort));
            setup.m_checkAutoStartOnSingleRev->SetValue(true);
            setup.m_checkAutoCloseOnEnd->SetValue(false);
            EXPECT_NO_DIALOG(c.end(setup));
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(setup.COMPort, c.saved ? newPort : oldPort);
        EXPECT_EQ(setup.AutoStartOnSingleRev, c.saved);
        EXPECT_EQ(setup.AutoCloseOnEnd, !c.saved);
        if (c.saved) {
            const std::string text = ReadBytes(ini);
            for (const std::string& line :
                 {std::string("DIR_FAR=/srv/in"), "COMPort=" + std::to_string(newPort),
                  std::string("AutoStartOnSingleRev=1"), std::string("AutoCloseOnEnd=0")})
                EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
            // The next showing starts from the saved settings.
            setup.InitDialog();
            EXPECT_EQ(setup.m_choicePort->GetSelection(), setup.EntryOf(newPort));
        } else {
            EXPECT_EQ(ReadBytes(ini), before);
            // Nothing of the lost edit survives into the next showing.
            setup.InitDialog();
            EXPECT_EQ(setup.m_choicePort->GetSelection(), setup.EntryOf(oldPort));
            EXPECT_FALSE(setup.m_checkAutoStartOnSingleRev->GetValue());
            EXPECT_TRUE(setup.m_checkAutoCloseOnEnd->GetValue());
        }
    }
}

// What a Save that stored nothing adds: the fields it set are in force all the same.
const char* const kHeldUntilTheEnd =
    "\n\nThe chosen port and options apply until the program ends; the language stays as it was.";

// A station's file with one byte its byte-order mark does not allow: read as defaults, said
// once when the settings are read, and never written.
TEST(SetupDialog, FileThatCannotBeReadIsSaidOnceAndNeverWritten)
{
    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    const std::string bytes = "\xEF\xBB\xBF; lane 2\n[Paths]\nDIR_FAR=/srv/in\n[Station]\n"
                              "Name=Citt\xE0\n[Communication]\nCOMPort=3\n";
    ASSERT_TRUE(WriteBytes(ini, bytes));
    std::unique_ptr<TestSetup> setup;
    wxTEST_DIALOG(setup = std::make_unique<TestSetup>(nullptr, nullptr, ini),
                  ExpectBox("The settings file \"" + ini + "\" cannot be read: the program runs "
                            "with the default settings and stores nothing in it.",
                            "Configuration error", kWarningBox));
    EXPECT_EQ(setup->DIR_FAR, "C:\\TAVO\\DIR_FAR");
    EXPECT_EQ(setup->COMPort, 1);

    int result = 0;
    result = RunModal(*setup, [&] {
        setup->m_checkAutoCloseOnEnd->SetValue(true);
        wxTEST_DIALOG(Click(setup->m_btnSave),
                      ExpectBox("The settings were not stored: the settings file \"" + ini +
                                    "\" cannot be read." + kHeldUntilTheEnd,
                                "Configuration error", kErrorBox));
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(setup->AutoCloseOnEnd);  // in force until the program ends
    EXPECT_EQ(ReadBytes(ini), bytes);
}

// Answers every message box with OK and notes whether the watched dialog was on screen then;
// other dialogs show as usual.
class BoxesWhileHidden : public wxModalDialogHook {
public:
    explicit BoxesWhileHidden(const wxDialog& watched) : m_watched(watched) { Register(); }
    ~BoxesWhileHidden() override { Unregister(); }

    std::vector<wxString> messages;
    std::vector<bool> watchedShown;

protected:
    int Enter(wxDialog* dialog) override
    {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        messages.push_back(box->GetMessage());
        watchedShown.push_back(m_watched.IsShown());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    const wxDialog& m_watched;
};

// Through the real ShowModal, every showing: the warning comes first, and the dialog appears
// already filled.
TEST(SetupDialog, MissingCatalogFolderIsReportedBeforeTheDialogShows)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "", 1);
    TempDir dir;
    wxTranslationHelper helper(*wxTheApp, dir.File("locales"), false);
    const wxString ini = StoredSettings(dir, 1, true, false);
    TestSetup setup(nullptr, &helper, ini);
    struct AtShow {
        unsigned languages;
        bool autoStart;
    };
    std::vector<AtShow> atShow;
    setup.Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
        if (event.IsShown())
            atShow.push_back({setup.m_comboLanguage->GetCount(),
                              setup.m_checkAutoStartOnSingleRev->GetValue()});
        event.Skip();
    });
    BoxesWhileHidden boxes(setup);
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        EXPECT_EQ(RunModal(setup, [&] { Click(setup.m_btnCancel); }), wxID_CANCEL);
        ASSERT_EQ(boxes.messages.size(), static_cast<size_t>(showing));
        EXPECT_TRUE(boxes.messages.back().StartsWith("Could not find the translation files"))
            << boxes.messages.back();
        EXPECT_FALSE(boxes.watchedShown.back()) << "the warning came over the shown dialog";
        ASSERT_EQ(atShow.size(), static_cast<size_t>(showing));
        EXPECT_EQ(atShow.back().languages, 1u) << "shown before it was filled";
        EXPECT_TRUE(atShow.back().autoStart) << "shown before it was filled";
        ASSERT_EQ(setup.m_comboLanguage->GetCount(), 1u);
        EXPECT_EQ(setup.m_comboLanguage->GetString(0), "English");
        EXPECT_EQ(setup.m_comboLanguage->GetSelection(), wxNOT_FOUND);  // no locale set up yet
        EXPECT_EQ(setup.m_initialLanguage, 1);
    }
}

// A catalog folder as the installation lays it out, with the Italian catalog of the build.
class InstalledLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANGUAGE", "", 1);
        const wxString folder = m_dir.File("locales");
        for (const char* language : {"it", "de"}) {
            wxFileName::Mkdir(folder + "/" + language, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                       folder + "/" + language + "/" + wxTheApp->GetAppName() + ".mo");
        }
        helper = std::make_unique<wxTranslationHelper>(*wxTheApp, folder, false);
        helper->SetConfigPath(Ini());
        // No language stored yet: the first load takes the system's, English (the load fails
        // where the system has no English locale, but the locale is kept).
        helper->Load();
        ASSERT_NE(helper->GetLocale(), nullptr);
        ASSERT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ENGLISH);
    }

    wxString Ini() const { return m_dir.File("TAVO_ZEL9.ini"); }
    int EntryOf(const TestSetup& setup, long language) const
    {
        return setup.m_languageIds.Index(language);
    }

    TempDir m_dir;
    std::unique_ptr<wxTranslationHelper> helper;
};

TEST_F(InstalledLanguages, ListsTheLanguagesWithTheirFlags)
{
    TestSetup setup(nullptr, helper.get(), Ini());
    setup.InitDialog();
    ASSERT_EQ(setup.m_comboLanguage->GetCount(), 3u);
    EXPECT_EQ(setup.m_initialLanguage, wxLANGUAGE_ENGLISH);
    const int english = EntryOf(setup, wxLANGUAGE_ENGLISH);
    const int italian = EntryOf(setup, wxLANGUAGE_ITALIAN);
    const int german = EntryOf(setup, wxLANGUAGE_GERMAN);
    ASSERT_TRUE(english != wxNOT_FOUND && italian != wxNOT_FOUND && german != wxNOT_FOUND);
    EXPECT_EQ(setup.m_comboLanguage->GetSelection(), english);
    EXPECT_EQ(setup.m_comboLanguage->GetString(italian), "Italian");
    EXPECT_TRUE(setup.m_comboLanguage->GetItemBitmap(english).IsOk());
    EXPECT_TRUE(setup.m_comboLanguage->GetItemBitmap(italian).IsOk());
    EXPECT_FALSE(setup.m_comboLanguage->GetItemBitmap(german).IsOk());
}

TEST_F(InstalledLanguages, SavingAnotherLanguageLoadsItAndAsksForARestartInIt)
{
    TestSetup setup(nullptr, helper.get(), Ini());
    // The same language again: no box.
    int result = 0;
    result = RunModal(setup, [&] { EXPECT_NO_DIALOG(Click(setup.m_btnSave)); });
    EXPECT_EQ(result, -1);

    result = RunModal(setup, [&] {
        setup.m_comboLanguage->SetSelection(EntryOf(setup, wxLANGUAGE_ITALIAN));
        wxTEST_DIALOG(Click(setup.m_btnSave),
                      ExpectBox("Riavviare il programma per rendere effettive le modifiche.",
                                "Configurazione modificata", wxOK));
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ITALIAN);
    // The next showing builds its port entries in the new language.
    testersim::TesterSimulator tester;
    const unsigned port = tester.StartOnFreePort();
    ASSERT_NE(port, 0u);
    setup.InitDialog();
    EXPECT_EQ(setup.m_choicePort->GetString(setup.EntryOf(port)),
              wxString::Format("Porta seriale COM%u", port));
    EXPECT_EQ(setup.m_comboLanguage->GetSelection(), EntryOf(setup, wxLANGUAGE_ITALIAN));
}

TEST_F(InstalledLanguages, GermanIsStoredAndReadBack)
{
    TestSetup setup(nullptr, helper.get(), Ini());
    int result = 0;
    result = RunModal(setup, [&] {
        setup.m_comboLanguage->SetSelection(EntryOf(setup, wxLANGUAGE_GERMAN));
        wxTEST_DIALOG(Click(setup.m_btnSave),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("restart box"));
    });
    EXPECT_EQ(result, -1);
    const std::string text = ReadBytes(Ini());
    EXPECT_NE(text.find("Language=89\n"), std::string::npos) << text;
    SettingsFile file(Ini());
    EXPECT_EQ(ReadLanguageSetting(file.Config()), wxLANGUAGE_GERMAN);
    // The language in force, and the one the next showing selects.
    ASSERT_NE(helper->GetLocale(), nullptr);
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_GERMAN);
    setup.InitDialog();
    EXPECT_EQ(setup.m_comboLanguage->GetSelection(), EntryOf(setup, wxLANGUAGE_GERMAN));
}

// A settings file that reads but cannot be replaced, even by root (as the tests run): the new
// file is made beside it under its name and six characters more, beyond the 255 bytes a file
// name may have.
TEST_F(InstalledLanguages, SaveThatCannotWriteSaysWhatHoldsUntilTheProgramEnds)
{
    testersim::TesterSimulator stored, chosen;
    const unsigned oldPort = stored.StartOnFreePort();
    const unsigned newPort = chosen.StartOnFreePort();
    ASSERT_TRUE(oldPort && newPort);
    const wxString ini = m_dir.File(wxString(251, 's') + ".ini");
    const std::string bytes =
        "[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=" + std::to_string(oldPort) +
        "\n[Options]\nAutoStartOnSingleRev=0\nAutoCloseOnEnd=1\n[UserInterface]\nLanguage=58\n";
    ASSERT_TRUE(WriteBytes(ini, bytes));
    TestSetup setup(nullptr, helper.get(), ini);
    ASSERT_EQ(setup.COMPort, oldPort);

    int result = 0;
    result = RunModal(setup, [&] {
        setup.ChoosePort(static_cast<int>(newPort));
        setup.m_checkAutoStartOnSingleRev->SetValue(true);
        setup.m_checkAutoCloseOnEnd->SetValue(false);
        setup.m_comboLanguage->SetSelection(EntryOf(setup, wxLANGUAGE_ITALIAN));
        // Only this box: no restart would bring the language, nothing was stored.
        wxTEST_DIALOG(Click(setup.m_btnSave),
                      ExpectBox("The settings were not stored: the settings file \"" + ini +
                                    "\" cannot be written." + kHeldUntilTheEnd,
                                "Configuration error", kErrorBox));
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(ini), bytes);

    // What the box says: the port and options chosen are the ones the main window reads and
    // the next showing offers; the language is the one before.
    EXPECT_EQ(setup.COMPort, newPort);
    EXPECT_TRUE(setup.AutoStartOnSingleRev);
    EXPECT_FALSE(setup.AutoCloseOnEnd);
    EXPECT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ENGLISH);
    setup.InitDialog();
    EXPECT_EQ(setup.m_choicePort->GetSelection(), setup.EntryOf(newPort));
    EXPECT_TRUE(setup.m_checkAutoStartOnSingleRev->GetValue());
    EXPECT_FALSE(setup.m_checkAutoCloseOnEnd->GetValue());
    EXPECT_EQ(setup.m_comboLanguage->GetSelection(), EntryOf(setup, wxLANGUAGE_ENGLISH));

    // The catalog has the whole box.
    ASSERT_TRUE(WriteBytes(Ini(), "[UserInterface]\nLanguage=110\n"));
    helper->Load();
    ASSERT_EQ(helper->GetLocale()->GetLanguage(), wxLANGUAGE_ITALIAN);
    result = RunModal(setup, [&] {
        wxTEST_DIALOG(
            Click(setup.m_btnSave),
            ExpectBox(wxString::FromUTF8("Le impostazioni non sono state salvate: il file delle "
                                         "impostazioni \"") +
                          ini +
                          wxString::FromUTF8("\" non pu\xC3\xB2 essere scritto.\n\nLa porta e "
                                             "le opzioni scelte restano in vigore fino alla "
                                             "chiusura del programma; la lingua resta quella di "
                                             "prima."),
                      "Errore di configurazione", kErrorBox));
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(ini), bytes);
}

// An install folder the operator cannot write: a Save that changes nothing has nothing to store
// there, so it does not fail. One that changes something is refused in the same folder, so the
// folder takes nothing indeed.
TEST_F(InstalledLanguages, UnchangedSaveInAFolderThatCannotBeWrittenSaysNothing)
{
    for (const FolderState state : {FolderState::Unwritable, FolderState::ReadOnly}) {
        SCOPED_TRACE(state == FolderState::Unwritable ? "closed to the operator" : "read-only");
        TempDir install;
        const wxString ini = install.File("TAVO_ZEL9.ini");
        const std::string bytes =
            "; lane 2\n[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=3\n[Options]\n"
            "AutoStartOnSingleRev=0\nAutoCloseOnEnd=1\n[UserInterface]\nLanguage=58\n";
        ASSERT_TRUE(WriteBytes(ini, bytes));
        TestSetup setup(nullptr, helper.get(), ini);
        const FolderFault closed(install.Path(), state);

        int result = 0;
        result = RunModal(setup, [&] { EXPECT_NO_DIALOG(Click(setup.m_btnSave)); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(ReadBytes(ini), bytes);

        result = RunModal(setup, [&] {
            setup.m_checkAutoStartOnSingleRev->SetValue(true);
            wxTEST_DIALOG(Click(setup.m_btnSave),
                          ExpectBox("The settings were not stored: the settings file \"" + ini +
                                        "\" cannot be written." + kHeldUntilTheEnd,
                                    "Configuration error", kErrorBox));
        });
        EXPECT_EQ(result, -1);
        EXPECT_GT(closed.Refused(), 0);
        EXPECT_EQ(ReadBytes(ini), bytes);
        EXPECT_EQ(FilesIn(install.Path()), wxArrayString(1, "TAVO_ZEL9.ini"));
    }
}

}  // namespace
