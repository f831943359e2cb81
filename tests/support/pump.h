#pragma once
// Running the event loop in window tests: until something holds, for a while, and the idle pass
// in which the framework deletes windows that destroyed themselves.

#include <functional>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace testing_support {

// Lets the framework delete the windows that destroyed themselves.
inline void DeletePendingWindows()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Runs the event loop until done() holds or the bound (ms) passes; true when done() held.
inline bool PumpUntil(wxEventLoopBase& loop, const std::function<bool()>& done, int ms = 10000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done()) {
        if (wxGetLocalTimeMillis() > end)
            return false;
        if (loop.Pending())
            loop.Dispatch();
        else
            wxMilliSleep(5);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// PumpUntil inside the loop that runs now (a modal dialog's, say), or a local one outside any.
inline bool PumpActiveUntil(const std::function<bool()>& done, int ms = 10000)
{
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive())
        return PumpUntil(*active, done, ms);
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    return PumpUntil(loop, done, ms);
}

// Runs the event loop for ms whatever happens.
inline void PumpFor(wxEventLoopBase& loop, int ms)
{
    PumpUntil(loop, [] { return false; }, ms);
}

}  // namespace testing_support
