#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>

#include "app/languageids.h"
#include "app/settingsfile.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"
#include "tests/app/tolerated_asserts.h"
#include "tests/gui/gui_test_util.h"

using gui_test::LogCapture;
using testing_support::FilesIn;
using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// The framework's system-wide configuration folder (/etc), moved into a test's own folder while
// g_configDir names one, so a test can see whether a file there is read.
wxString g_configDir;

class TestPaths : public wxStandardPaths {
public:
    wxString GetConfigDir() const override
    {
        return g_configDir.empty() ? wxStandardPaths::GetConfigDir() : g_configDir;
    }
};

class TestTraits : public wxConsoleAppTraits {
public:
    wxStandardPaths& GetStandardPaths() override
    {
        static TestPaths paths;
        return paths;
    }
};

// The application object of this test executable (the console test main starts whichever one
// is registered), with the standard paths above.
class SettingsTestApp : public wxAppConsole {
public:
    wxAppTraits* CreateTraits() override { return new TestTraits; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SettingsTestApp);

namespace {

std::string Bytes(const wxString& text, const wxMBConv& conv)
{
    const wxCharBuffer bytes = text.mb_str(conv);
    return std::string(bytes.data(), bytes.length());
}

void ExpectDefaults(const SettingsValues& v)
{
    EXPECT_EQ(v.DIR_FAR, "C:\\TAVO\\DIR_FAR");
    EXPECT_EQ(v.COMPort, 1);
    EXPECT_FALSE(v.AutoStartOnSingleRev);
    EXPECT_FALSE(v.AutoCloseOnEnd);
}

TEST(SettingsFile, MissingFileGivesDefaultsAndIsNotCreated)
{
    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    ExpectDefaults(ReadSettingsFile(ini));
    EXPECT_FALSE(wxFileExists(ini));
}

TEST(SettingsFile, BadFilesGiveDefaults)
{
    app_testing::ToleratedAsserts tolerated;
    TempDir dir;
    const std::string cases[] = {
        "",
        std::string("\x00\x01\x02\xff\xfe\xfd\x80\x81[Paths]\x00=\x01\n\x9f\x9e", 20),
        "[Communication]\nCOMPort=abc\n[Options]\nAutoStartOnSingleRev=yes\nAutoCloseOnEnd=\n",
        "[Communication]\nCOMPort=3x\n",
        "no groups at all\n===\n[",
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        const wxString ini = dir.File(wxString::Format("bad%d.ini", n++));
        ASSERT_TRUE(WriteBytes(ini, bytes));
        SCOPED_TRACE(n);
        ExpectDefaults(ReadSettingsFile(ini));
    }
}

TEST(SettingsFile, PortKeepsLowEightBitsAndFlagsReadAsNumbers)
{
    TempDir dir;
    struct Case {
        const char* port;
        int expectedPort;
        const char* flag;
        bool expectedFlag;
    } cases[] = {
        {"3", 3, "1", true},      {"256", 0, "0", false},  {"300", 44, "7", true},
        {"255", 255, "-1", true}, {"-1", 255, "", false},  {" 12 ", 12, "zero", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const wxString ini = dir.File(wxString::Format("s%d.ini", n++));
        WriteBytes(ini, std::string("[Communication]\nCOMPort=") + c.port +
                            "\n[Options]\nAutoCloseOnEnd=" + c.flag +
                            "\nAutoStartOnSingleRev=" + c.flag + "\n");
        const SettingsValues v = ReadSettingsFile(ini);
        EXPECT_EQ(v.COMPort, c.expectedPort) << "COMPort=" << c.port;
        EXPECT_EQ(v.AutoCloseOnEnd, c.expectedFlag) << "flag=" << c.flag;
        EXPECT_EQ(v.AutoStartOnSingleRev, c.expectedFlag) << "flag=" << c.flag;
    }
}

TEST(SettingsFile, DirFarIsUnescapedAsTheConfigReaderDoes)
{
    TempDir dir;
    const wxString ini = dir.File("t.ini");
    WriteBytes(ini, "[Paths]\nDIR_FAR=D:\\\\TAVO\\\\IN\n");
    EXPECT_EQ(ReadSettingsFile(ini).DIR_FAR, "D:\\TAVO\\IN");
    WriteBytes(ini, "[Paths]\nDIR_FAR=/srv/tavo/in\n");
    EXPECT_EQ(ReadSettingsFile(ini).DIR_FAR, "/srv/tavo/in");
}

TEST(SettingsFile, SaveKeepsOtherEntriesAndWritesOneOrZero)
{
    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    // A line with a zero byte keeps all of it and its line end.
    const char stray[] = "; a stray\0 byte\n";
    WriteBytes(ini, "; station settings\n" + std::string(stray, sizeof stray - 1) +
                        "[Paths]\nDIR_FAR=/srv/tavo/in\n"
                        "[Station]\nName=Lane 2\n[Options]\nAutoCloseOnEnd=1\nExtra=keep\n");
    SettingsValues v = ReadSettingsFile(ini);
    ASSERT_TRUE(v.AutoCloseOnEnd);
    v.COMPort = 7;
    v.AutoStartOnSingleRev = true;
    v.AutoCloseOnEnd = false;
    WriteSettingsFile(ini, v, wxLANGUAGE_ITALIAN);

    const std::string text = ReadBytes(ini);
    for (const char* line : {"; station settings", "DIR_FAR=/srv/tavo/in", "[Station]",
                             "Name=Lane 2", "Extra=keep", "[UserInterface]", "Language=110",
                             "[Communication]", "COMPort=7", "AutoStartOnSingleRev=1",
                             "AutoCloseOnEnd=0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing in:\n" << text;
    EXPECT_NE(text.find(std::string(stray, sizeof stray - 1)), std::string::npos) << text;

    const SettingsValues back = ReadSettingsFile(ini);
    EXPECT_EQ(back.DIR_FAR, "/srv/tavo/in");
    EXPECT_EQ(back.COMPort, 7);
    EXPECT_TRUE(back.AutoStartOnSingleRev);
    EXPECT_FALSE(back.AutoCloseOnEnd);
}

TEST(SettingsFile, SaveCreatesMissingFileWithoutDirFar)
{
    TempDir dir;
    const wxString ini = dir.File("new.ini");
    SettingsValues v;
    v.DIR_FAR = "/never/written";
    WriteSettingsFile(ini, v, wxLANGUAGE_ENGLISH);
    const std::string text = ReadBytes(ini);
    EXPECT_EQ(text.find("DIR_FAR"), std::string::npos) << text;
    EXPECT_NE(text.find("Language=58"), std::string::npos) << text;
    EXPECT_NE(text.find("COMPort=1"), std::string::npos) << text;
    EXPECT_EQ(ReadSettingsFile(ini).DIR_FAR, "C:\\TAVO\\DIR_FAR");
}

// The process's umask while it exists; the one before comes back after.
class ProcessUmask {
public:
    explicit ProcessUmask(mode_t mask) : m_before(umask(mask)) {}
    ~ProcessUmask() { umask(m_before); }
    ProcessUmask(const ProcessUmask&) = delete;
    ProcessUmask& operator=(const ProcessUmask&) = delete;

private:
    mode_t m_before;
};

// A file's permissions in octal, as ls and chmod name them; "none" when it has none.
std::string ModeOf(const wxString& path)
{
    struct stat st {};
    if (stat(path.fn_str(), &st) != 0)
        return "none";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return mode;
}

TEST(SettingsFile, SaveKeepsTheFilesMode)
{
    // The new file is made under a temporary name, which is private: another operator account
    // that reads the settings through its group or as anyone would lose them after one Save.
    // Each case sets the umask itself, so it means the same whatever the run was started with;
    // under the strictest one only the file's own mode can give the mode kept.
    struct Case {
        const char* what;
        int mode;  // of the file before the Save; -1: there is none yet
        mode_t mask;
        const char* expected;
    };
    const Case cases[] = {
        {"readable by anyone", 0644, 077, "0644"},
        {"readable by its group", 0640, 077, "0640"},
        {"writable by its group", 0660, 022, "0660"},
        {"private", 0600, 022, "0600"},
        {"a new file", -1, 022, "0644"},
        {"a new file, the group's umask", -1, 007, "0660"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString ini = dir.File("TAVO_ZEL9.ini");
        if (c.mode >= 0) {
            ASSERT_TRUE(WriteBytes(ini, "[Paths]\nDIR_FAR=/srv/in\n[Communication]\nCOMPort=3\n"));
            ASSERT_EQ(chmod(ini.fn_str(), static_cast<mode_t>(c.mode)), 0);
        }
        SettingsValues values;
        values.COMPort = 7;
        {
            const ProcessUmask mask(c.mask);
            ASSERT_EQ(WriteSettingsFile(ini, values, wxLANGUAGE_ITALIAN), SettingsWrite::Stored);
        }
        ASSERT_NE(ReadBytes(ini).find("COMPort=7"), std::string::npos) << "not written";
        EXPECT_EQ(ModeOf(ini), c.expected);
    }
}

TEST(SettingsFile, SaveWithNothingChangedLeavesTheFileAsItIs)
{
    // The values written are those the file holds: the file is not written at all. Written, it
    // would become UTF-8 with the program's line ends; and an install folder the operator cannot
    // write would make a Save that changes nothing fail.
    const wxString text = wxString::FromUTF8(
        "; postazione di Citt\xC3\xA0\n[Paths]\nDIR_FAR=/srv/citt\xC3\xA0\n"
        "[Station]\nName=Linea 2\n[Communication]\nCOMPort=3\n"
        "[Options]\nAutoStartOnSingleRev=1\nAutoCloseOnEnd=0\n[UserInterface]\nLanguage=110\n");
    wxString crlf = text;
    crlf.Replace("\n", "\r\n");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // Rewritten, it would keep its bytes: only a new file in its place tells.
        {"UTF-8", Bytes(text, wxConvUTF8)},
        {"Latin-1", Bytes(text, wxConvISO8859_1)},
        {"UTF-16 LE with its mark", "\xFF\xFE" + Bytes(text, wxMBConvUTF16LE())},
        {"UTF-16 BE with its mark", "\xFE\xFF" + Bytes(text, wxMBConvUTF16BE())},
        {"CR LF line ends", Bytes(crlf, wxConvUTF8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString ini = dir.File("TAVO_ZEL9.ini");
        ASSERT_TRUE(WriteBytes(ini, c.bytes));
        struct stat before {};
        ASSERT_EQ(stat(ini.fn_str(), &before), 0);
        const SettingsValues values = ReadSettingsFile(ini);
        ASSERT_EQ(values.DIR_FAR, wxString(L"/srv/citt\u00E0"));  // read as the text it holds
        ASSERT_EQ(values.COMPort, 3);

        EXPECT_EQ(WriteSettingsFile(ini, values, wxLANGUAGE_ITALIAN), SettingsWrite::Stored);
        EXPECT_EQ(ReadBytes(ini), c.bytes);
        struct stat after {};
        ASSERT_EQ(stat(ini.fn_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a new file";
        EXPECT_EQ(FilesIn(dir.Path()), wxArrayString(1, "TAVO_ZEL9.ini"));
    }
}

TEST(SettingsFile, LanguageNumbersAreTheFormatsNotTheFrameworks)
{
    // The file's numbers are the positions in the older framework's list; this framework's own
    // constants differ (its English and Italian name other languages, or none, in the file).
    // The language each number names is checked by its code, which both versions share: known
    // numbers of that list, no more than a dozen apart over the whole of it.
    struct Case {
        long stored;
        const char* code;  // the language's canonical name; nullptr: no language
    };
    const Case cases[] = {
        {2, "ab"},      {12, "ar_JO"},  {25, "hy"},     {35, "bn"},     {36, "dz"},
        {43, "km"},     {44, "ca"},     {47, "zh_TW"},  {53, "hr"},     {58, "en"},
        {59, "en_GB"},  {60, "en_US"},  {68, "en_JM"},  {80, "fr"},     {89, "de"},
        {90, "de_AT"},  {100, "he"},    {110, "it"},    {111, "it_CH"}, {114, "kn"},
        {118, "kw"},    {123, "ko"},    {130, "mk"},    {140, "mo"},    {145, "nb"},
        {151, "pl"},    {153, "pt_BR"}, {158, "ru"},    {170, "tn"},    {178, "es"},
        {186, "es_SV"}, {190, "es"},    {193, "es_PY"}, {201, "sv"},    {210, "ti"},
        {220, "ur_PK"}, {224, "ca_ES@valencia"},        {229, "xh"},    {233, "zu"},
        {0, nullptr},   {-5, nullptr}, {234, nullptr}, {static_cast<long>(wxLANGUAGE_ITALIAN), nullptr},
    };
    TempDir dir;
    const wxString ini = dir.File("l.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const int language = LanguageFromSettings(c.stored);
        if (c.code) {
            const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->CanonicalName, c.code);
        } else if (c.stored != 0) {
            EXPECT_EQ(language, kLanguageNotInSettings);
        }
        WriteBytes(ini, "[UserInterface]\nLanguage=" + std::to_string(c.stored) + "\n");
        SettingsFile file(ini);
        EXPECT_EQ(ReadLanguageSetting(file.Config()), language);
    }
    EXPECT_EQ(LanguageFromSettings(1), wxLANGUAGE_UNKNOWN);
    EXPECT_EQ(LanguageFromSettings(0), wxLANGUAGE_DEFAULT);
    SettingsFile missing(dir.File("missing.ini"));
    EXPECT_EQ(ReadLanguageSetting(missing.Config()), wxLANGUAGE_UNKNOWN);

    // Between those, a slip of the table (two neighbours swapped, a run shifted by one) would
    // still change what stations' files mean. Both lists keep their constants (nearly) in
    // alphabetical order, so this framework's constants, read in the order of the file's
    // numbers, ascend; except where it renamed the language since (BENGALI is BANGLA, BHUTANI
    // DZONGKHA, CAMBODIAN KHMER, CHINESE_TRADITIONAL CHINESE_TAIWAN, KERNEWEK CORNISH,
    // SPANISH_MODERN SPANISH) and for ENGLISH_UK and ENGLISH_US, which the older list put first
    // among the English ones. Those numbers are among the known ones above.
    const std::set<long> renamed = {35, 36, 43, 47, 59, 60, 118, 190};
    int previous = -1;
    for (long number = 0; number < 234; ++number) {
        if (renamed.count(number))
            continue;
        const int language = LanguageFromSettings(number);
        EXPECT_GT(language, previous) << "number " << number << " out of the older list's order";
        previous = language;
    }

    // Every number is written back as itself, but for the two this framework folds into one
    // language (traditional Chinese and Chinese of Taiwan, Spanish and modern Spanish).
    for (long number = 0; number < 234; ++number) {
        const long back = LanguageToSettings(LanguageFromSettings(number));
        if (number == 51)
            EXPECT_EQ(back, 47);
        else if (number == 190)
            EXPECT_EQ(back, 178);
        else
            EXPECT_EQ(back, number);
    }

    // Written as the file's numbers; a language the format has none for leaves the entry alone.
    for (const auto& [language, line] :
         {std::pair<int, const char*>{wxLANGUAGE_ENGLISH, "Language=58"},
          {wxLANGUAGE_GERMAN, "Language=89"},
          {wxLANGUAGE_ITALIAN, "Language=110"},
          {wxLANGUAGE_KABYLE, "Language=110"},
          {wxLANGUAGE_ITALIAN_ITALY, "Language=110"}}) {
        EXPECT_EQ(WriteSettingsFile(ini, SettingsValues(), language), SettingsWrite::Stored);
        EXPECT_NE(ReadBytes(ini).find(line), std::string::npos) << line << " in\n" << ReadBytes(ini);
    }
    EXPECT_EQ(LanguageToSettings(wxLANGUAGE_KABYLE), -1);
}

TEST(SettingsFile, EveryEncodingReadsBackAfterAWrite)
{
    // A write must leave a file the next start can read: UTF-16 saved without its mark could
    // not be decoded and every setting fell back to its default.
    const wxString text = wxString::FromUTF8("; postazione\n[Paths]\nDIR_FAR=/srv/societ\xC3\xA0\n"
                                             "[Station]\nName=Linea \xE2\x82\xAC" "2\n"
                                             "[Communication]\nCOMPort=3\n"
                                             "[Options]\nAutoCloseOnEnd=1\n");
    const auto encode = [](const wxString& t, const wxMBConv& conv, const std::string& mark) {
        return mark + Bytes(t, conv);
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8", encode(text, wxConvUTF8, "")},
        {"UTF-8 with a mark", encode(text, wxConvUTF8, "\xEF\xBB\xBF")},
        {"UTF-16 LE with a mark", encode(text, wxMBConvUTF16LE(), "\xFF\xFE")},
        {"UTF-16 BE with a mark", encode(text, wxMBConvUTF16BE(), "\xFE\xFF")},
        {"only a UTF-16 mark", "\xFF\xFE"},
        {"only a UTF-8 mark", "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool empty = c.bytes.size() <= 3;
        TempDir dir;
        const wxString ini = dir.File("TAVO_ZEL9.ini");
        ASSERT_TRUE(WriteBytes(ini, c.bytes));
        const SettingsValues read = ReadSettingsFile(ini);
        EXPECT_EQ(read.DIR_FAR, empty ? wxString(kDefaultDirFar) : wxString(L"/srv/societ\u00E0"));
        EXPECT_EQ(read.COMPort, empty ? 1 : 3);

        WriteSettingsFile(ini, read, wxLANGUAGE_ITALIAN);
        const SettingsValues back = ReadSettingsFile(ini);
        EXPECT_EQ(back.DIR_FAR, read.DIR_FAR);
        EXPECT_EQ(back.COMPort, read.COMPort);
        EXPECT_EQ(back.AutoCloseOnEnd, read.AutoCloseOnEnd);
        SettingsFile file(ini);
        EXPECT_EQ(ReadLanguageSetting(file.Config()), wxLANGUAGE_ITALIAN);
        EXPECT_EQ(file.Config().Read("/Station/Name", "<none>"),
                  empty ? wxString("<none>") : wxString(L"Linea \u20AC2"));
    }
}

TEST(SettingsFile, TextThatDoesNotDecodeIsNeverWritten)
{
    // A station's file, each time with one byte or value its byte-order mark does not allow.
    // Writing over it would lose DIR_FAR, the comments and the other groups.
    const wxString head = "; lane 2\n[Paths]\nDIR_FAR=/srv/tavo/in\n[Station]\nName=Lane ";
    const wxString rest = "2\n[Communication]\nCOMPort=3\n[Options]\nAutoCloseOnEnd=1\n";
    const wxMBConvUTF16LE utf16;
    const wxMBConvUTF32LE utf32;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-16 with one stray byte", "\xFF\xFE" + Bytes(head + rest, utf16) + "A"},
        {"UTF-16 with a lone surrogate",
         "\xFF\xFE" + Bytes(head, utf16) + std::string("\x00\xD8", 2) + Bytes(rest, utf16)},
        {"UTF-16 with a lone second half",
         "\xFF\xFE" + Bytes(head, utf16) + std::string("\x00\xDC", 2) + Bytes(rest, utf16)},
        {"UTF-8 with a mark and one Latin-1 byte",
         "\xEF\xBB\xBF" + Bytes(head, wxConvUTF8) + "\xE0" + Bytes(rest, wxConvUTF8)},
        {"UTF-32 with a value above U+10FFFF",
         std::string("\xFF\xFE\x00\x00", 4) + Bytes(head, utf32) +
             std::string("\x00\x00\x11\x00", 4) + Bytes(rest, utf32)},
        {"a UTF-16 mark and one byte", "\xFF\xFE" "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString ini = dir.File("TAVO_ZEL9.ini");
        ASSERT_TRUE(WriteBytes(ini, c.bytes));
        LogCapture log;
        {
            SettingsFile file(ini);
            EXPECT_FALSE(file.Readable());
        }
        ExpectDefaults(ReadSettingsFile(ini));

        SettingsValues values;
        values.COMPort = 7;
        EXPECT_EQ(WriteSettingsFile(ini, values, wxLANGUAGE_GERMAN), SettingsWrite::Unreadable);
        {
            // The first start's language goes the same way.
            SettingsFile file(ini, "TAVO_ZEL9");
            ASSERT_TRUE(WriteLanguageSetting(file.Config(), wxLANGUAGE_ITALIAN));
            EXPECT_EQ(file.Store(), SettingsWrite::Unreadable);
        }
        EXPECT_EQ(ReadBytes(ini), c.bytes);
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    }

    // The same files without the bad byte are read and written as ever.
    for (const std::string& good :
         {"\xFF\xFE" + Bytes(head + rest, utf16), "\xEF\xBB\xBF" + Bytes(head + rest, wxConvUTF8),
          std::string("\xFF\xFE\x00\x00", 4) + Bytes(head + rest, utf32)}) {
        TempDir dir;
        const wxString ini = dir.File("TAVO_ZEL9.ini");
        ASSERT_TRUE(WriteBytes(ini, good));
        EXPECT_TRUE(SettingsFile(ini).Readable());
        SettingsValues values = ReadSettingsFile(ini);
        EXPECT_EQ(values.DIR_FAR, "/srv/tavo/in");
        values.COMPort = 7;
        EXPECT_EQ(WriteSettingsFile(ini, values, wxLANGUAGE_GERMAN), SettingsWrite::Stored);
        EXPECT_EQ(ReadSettingsFile(ini).COMPort, 7);
        EXPECT_EQ(ReadSettingsFile(ini).DIR_FAR, "/srv/tavo/in");
    }
}

TEST(SettingsFile, AWriteThatFailsSaysSoAndLeavesTheFolderAsItWas)
{
    // Where the file cannot be written (the tests run as root, so no permission would stop them).
    struct Case {
        const char* what;
        std::function<wxString(const TempDir&)> make;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"the settings path is a folder (the new file cannot replace it)",
         [](const TempDir& dir) {
             wxMkdir(dir.File("TAVO_ZEL9.ini"));
             return dir.File("TAVO_ZEL9.ini");
         }},
        {"its folder is missing", [](const TempDir& dir) { return dir.File("gone/TAVO_ZEL9.ini"); }},
        {"its folder is a file",
         [](const TempDir& dir) {
             WriteBytes(dir.File("plain"), "not a folder\n");
             return dir.File("plain/TAVO_ZEL9.ini");
         }},
        {"the disk takes no more",
         [](const TempDir& dir) {
             WriteBytes(dir.File("TAVO_ZEL9.ini"), "; the station's settings\n");
             return dir.File("TAVO_ZEL9.ini");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString ini = c.make(dir);
        const wxArrayString files = FilesIn(dir.Path());
        const auto content = [&] { return wxFileExists(ini) ? ReadBytes(ini) : std::string(); };
        const std::string bytes = content();
        LogCapture log;
        ExpectDefaults(ReadSettingsFile(ini));
        {
            std::unique_ptr<FileSizeLimit> full;
            if (c.diskFull)
                full = std::make_unique<FileSizeLimit>(8);
            EXPECT_EQ(WriteSettingsFile(ini, SettingsValues(), wxLANGUAGE_ITALIAN),
                      SettingsWrite::Failed);
            // The first start's write of the system language.
            SettingsFile file(ini, "TAVO_ZEL9");
            EXPECT_TRUE(file.Readable());
            ASSERT_TRUE(WriteLanguageSetting(file.Config(), wxLANGUAGE_ITALIAN));
            EXPECT_EQ(file.Store(), SettingsWrite::Failed);
        }
        // The framework's own complaints would reach the operator as its English pop-ups.
        EXPECT_TRUE(log.messages.empty()) << log.messages.front();
        // No copy of the settings left beside the file, however often it was tried.
        EXPECT_EQ(FilesIn(dir.Path()), files);
        EXPECT_EQ(content(), bytes);
    }
}

TEST(SettingsFile, OnlyTheFileBesideTheProgramIsRead)
{
    // A system-wide file of the program's name, where the framework looks for one.
    TempDir etc;
    g_configDir = etc.Path();
    struct Restore {
        ~Restore() { g_configDir.clear(); }
    } restore;
    for (const wxString& name : {wxTheApp->GetAppName(), wxString("TAVO_ZEL9")})
        WriteBytes(etc.File(name + ".conf"),
                   "[Paths]\nDIR_FAR=/from/the/system\n[Communication]\nCOMPort=9\n"
                   "[UserInterface]\nLanguage=89\n");
    ASSERT_EQ(wxFileConfig::GetGlobalFileName("TAVO_ZEL9"), etc.File("TAVO_ZEL9.conf"));

    TempDir dir;
    const wxString ini = dir.File("TAVO_ZEL9.ini");
    ExpectDefaults(ReadSettingsFile(ini));
    WriteBytes(ini, "[Options]\nAutoCloseOnEnd=1\n");
    const SettingsValues values = ReadSettingsFile(ini);
    EXPECT_EQ(values.DIR_FAR, kDefaultDirFar);
    EXPECT_EQ(values.COMPort, 1);
    for (const wxString& appName : {wxString(), wxString("TAVO_ZEL9")}) {
        SettingsFile file(ini, appName);
        EXPECT_EQ(ReadLanguageSetting(file.Config()), wxLANGUAGE_UNKNOWN) << appName;
    }
}

}  // namespace
