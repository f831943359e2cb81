// The demo station that ./start.sh lays out must show what it promises: five pending overhauls
// that pass the acceptance-file checks, one pair of them sharing a plate.
#include <gtest/gtest.h>
#include <cstdlib>
#include <algorithm>
#include <vector>
#include <wx/datetime.h>

#include "acceptance/ACCManager.h"
#include "app/acceptancelist.h"
#include "app/settingsfile.h"
#include "support/test_support.h"

namespace {

TEST(DemoStation, ListsFiveValidOverhaulsWithOneDuplicatePlate)
{
    testing_support::TempDir demo;
    const std::string command = "bash '" TAVO_SOURCE_DIR "/tools/demo/setup-demo.sh' '" +
                                demo.Path().ToStdString() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const SettingsValues settings = ReadSettingsFile(demo.File("TAVO_ZEL9.ini"));
    EXPECT_EQ(settings.DIR_FAR, demo.File("exchange"));

    wxArrayString files;
    ASSERT_TRUE(FindAcceptanceFiles(settings.DIR_FAR, wxDateTime::Now().GetYear(), files));
    ASSERT_EQ(files.size(), 5u);

    std::vector<AcceptanceRow> rows;
    for (const wxString& path : files) {
        rows.push_back(ReadAcceptanceRow(path));
        ACCManager manager(path);
        ASSERT_TRUE(manager.m_loaded) << manager.m_lastError;
        wxString error;
        EXPECT_TRUE(manager.Validate(error)) << path << ": " << error;
    }
    const DuplicateCheck check = FindDuplicates(rows);
    EXPECT_EQ(check.reported, DuplicateKind::Plate);
    EXPECT_EQ(std::count(check.greyed.begin(), check.greyed.end(), true), 2);
}

}  // namespace
