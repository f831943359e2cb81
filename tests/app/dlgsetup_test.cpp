#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/intl.h>

#include "app/dlgsetup.h"
#include "support/test_support.h"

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

}  // namespace
