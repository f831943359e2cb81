#include <gtest/gtest.h>

#include "app/apppaths.h"

namespace {

TEST(AppPaths, SettingsAndCatalogsLieBesideTheExecutable)
{
    EXPECT_EQ(CatalogFolderOf("/opt/tavo/TAVO_ZEL9"), "/opt/tavo/locales");
    EXPECT_EQ(SettingsFileOf("/opt/tavo/TAVO_ZEL9", "TAVO_ZEL9"), "/opt/tavo/TAVO_ZEL9.ini");
    // A renamed copy uses its own settings file.
    EXPECT_EQ(SettingsFileOf("/opt/tavo/LANE2", "LANE2"), "/opt/tavo/LANE2.ini");
}

}  // namespace
