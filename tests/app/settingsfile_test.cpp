#include <gtest/gtest.h>
#include <wx/filefn.h>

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
    WriteSettingsFile(ini, v, 110);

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
    WriteSettingsFile(ini, v, 58);
    const std::string text = ReadBytes(ini);
    EXPECT_EQ(text.find("DIR_FAR"), std::string::npos) << text;
    EXPECT_NE(text.find("Language=58"), std::string::npos) << text;
    EXPECT_NE(text.find("COMPort=1"), std::string::npos) << text;
    EXPECT_EQ(ReadSettingsFile(ini).DIR_FAR, "C:\\TAVO\\DIR_FAR");
}

}  // namespace
