// Test main for code that needs the wx base library but no window.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/assert_handler.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;
    testing_support::InstallTestHooks();
    return RUN_ALL_TESTS();
}
