#pragma once
// Turns wx assertions into test failures instead of dialogs or aborts.

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/log.h>

namespace testing_support {

inline void FailOnWxAssert(const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assertion failed in " << func.utf8_str() << ": " << cond.utf8_str() << " "
        << msg.utf8_str();
}

inline void InstallTestHooks()
{
    wxSetAssertHandler(FailOnWxAssert);
    // A plain log target: the GUI one would open modal boxes and hang a headless run.
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

}  // namespace testing_support
