#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include "app/languageids.h"
#include "app/settingsfile.h"
#include "support/test_support.h"
#include "tests/app/tolerated_asserts.h"

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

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
    WriteBytes(ini, "; station settings\n[Paths]\nDIR_FAR=/srv/tavo/in\n"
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

TEST(SettingsFile, LanguageNumbersAreTheFormatsNotTheFrameworks)
{
    // The file's numbers: 1 not chosen, 58 English, 110 Italian. This framework's own constants
    // for English and Italian differ and name other languages (or none) in the file.
    struct Case {
        long stored;
        int language;
    };
    const Case cases[] = {
        {1, wxLANGUAGE_UNKNOWN},
        {58, wxLANGUAGE_ENGLISH},
        {110, wxLANGUAGE_ITALIAN},
        {static_cast<long>(wxLANGUAGE_ENGLISH), kLanguageNotInSettings},
        {static_cast<long>(wxLANGUAGE_ITALIAN), kLanguageNotInSettings},
        {59, kLanguageNotInSettings},
        {-5, kLanguageNotInSettings},
    };
    TempDir dir;
    const wxString ini = dir.File("l.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LanguageFromSettings(c.stored), c.language);
        WriteBytes(ini, "[UserInterface]\nLanguage=" + std::to_string(c.stored) + "\n");
        EXPECT_EQ(ReadLanguageSetting(*OpenSettingsFile(ini)), c.language);
    }
    EXPECT_EQ(ReadLanguageSetting(*OpenSettingsFile(dir.File("missing.ini"))), wxLANGUAGE_UNKNOWN);

    // Written back as the file's numbers; a language without one leaves the entry alone.
    for (const auto& [language, line] :
         {std::pair<int, const char*>{wxLANGUAGE_ENGLISH, "Language=58"},
          {wxLANGUAGE_ITALIAN, "Language=110"},
          {wxLANGUAGE_GERMAN, "Language=110"}}) {
        WriteSettingsFile(ini, SettingsValues(), language);
        EXPECT_NE(ReadBytes(ini).find(line), std::string::npos) << line << " in\n" << ReadBytes(ini);
    }
    EXPECT_EQ(LanguageToSettings(wxLANGUAGE_GERMAN), -1);
    EXPECT_EQ(LanguageToSettings(wxLANGUAGE_ITALIAN_ITALY), -1);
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
        const wxCharBuffer bytes = t.mb_str(conv);
        return mark + std::string(bytes.data(), bytes.length());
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
        const auto config = OpenSettingsFile(ini);
        EXPECT_EQ(ReadLanguageSetting(*config), wxLANGUAGE_ITALIAN);
        EXPECT_EQ(config->Read("/Station/Name", "<none>"),
                  empty ? wxString("<none>") : wxString(L"Linea \u20AC2"));
    }
}

}  // namespace
