#pragma once
// Brings up a wx application for benchmarks that need windows or device contexts (an X display,
// Xvfb under run.sh). Returns false when there is none.

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace bench {

inline bool StartWxApp(int& argc, char** argv)
{
    class BenchApp : public wxApp {
    public:
        bool OnInit() override { return true; }
    };
    // The instance must exist before wxEntryStart, or GTK is never set up.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv))
        return false;
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

}  // namespace bench
