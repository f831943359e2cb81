#include <gtest/gtest.h>

#include "app/apppaths.h"

namespace {

TEST(AppPaths, ExecutablePathFromHowTheProgramWasStarted)
{
    struct Case {
        const char* argv0;
        const char* cwd;
        const char* expected;
    } cases[] = {
        {"/opt/tavo/TAVO_ZEL9", "/home/op", "/opt/tavo/TAVO_ZEL9"},
        {"./TAVO_ZEL9", "/opt/tavo", "/opt/tavo/TAVO_ZEL9"},
        {"../tavo/TAVO_ZEL9", "/opt/other", "/opt/tavo/TAVO_ZEL9"},
        {"tavo/./bin/../TAVO_ZEL9", "/opt", "/opt/tavo/TAVO_ZEL9"},
        {"TAVO_ZEL9", "/home/op", "/usr/local/tavo/TAVO_ZEL9"},  // found through PATH
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteExecutablePath(c.argv0, c.cwd, "/usr/local/tavo/TAVO_ZEL9"), c.expected)
            << c.argv0 << " from " << c.cwd;
}

TEST(AppPaths, SettingsAndCatalogsLieBesideTheExecutable)
{
    EXPECT_EQ(CatalogFolderOf("/opt/tavo/TAVO_ZEL9"), "/opt/tavo/locales");
    EXPECT_EQ(SettingsFileOf("/opt/tavo/TAVO_ZEL9", "TAVO_ZEL9"), "/opt/tavo/TAVO_ZEL9.ini");
    // A renamed copy uses its own settings file.
    EXPECT_EQ(SettingsFileOf("/opt/tavo/LANE2", "LANE2"), "/opt/tavo/LANE2.ini");
}

}  // namespace
