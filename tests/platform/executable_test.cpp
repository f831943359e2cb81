/*
 * Asks for the program's own path while the process stands in "/", then checks that it is
 * absolute, names an existing file and agrees with ExecutableFolder.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "platform/executable.h"

TEST(Executable, PathIsTheRunningFileWhereverTheProcessStands)
{
    const wxString previous = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory("/"));
    const wxString exe = platform::ExecutablePath();
    wxSetWorkingDirectory(previous);

    const wxFileName name(exe);
    EXPECT_TRUE(name.IsAbsolute()) << exe;
    EXPECT_TRUE(name.FileExists()) << exe;
    EXPECT_EQ("platform_tests", name.GetFullName());
    EXPECT_EQ(name.GetPath(), platform::ExecutableFolder());
}
