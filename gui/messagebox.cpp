#include "gui/messagebox.h"

#include <vector>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace gui {

namespace {

// The boxes open now, the innermost last: a box the program raises by itself (a listing's, the
// end of an overhaul) may come over another one.
std::vector<wxDialog*> g_openBoxes;

// The program's window the operator works in: the innermost open box, else the newest window
// that is shown and takes input (a modal dialog or the measurement window disables the others).
// Whether a window is active says less: the window manager's own keys (Alt+F4) take the focus
// from it for a moment.
wxWindow* KeyboardHolder()
{
    if (!g_openBoxes.empty())
        return g_openBoxes.back();
    wxWindow* newest = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && window->IsEnabled() && !window->IsBeingDeleted())
            newest = window;
    return newest;
}

}  // namespace

int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent,
               const wxString& extendedMessage)
{
    // Without an owner the box is the system's own: the framework would otherwise attach it to
    // the top window.
    if (!parent)
        style |= wxDIALOG_NO_PARENT;
    wxMessageDialog dialog(parent, message, caption, style | wxCENTRE);
    if (!extendedMessage.empty())
        dialog.SetExtendedMessage(extendedMessage);
    // When the box closes, a window manager hands the keyboard to a window of its own choosing:
    // openbox gives it to the disabled main window rather than to a window kept out of the
    // taskbar (the measurement window), and keys would then go to a window lying under another.
    // The window the operator was working in asks for it back.
    wxWeakRef<wxWindow> working(KeyboardHolder());
    g_openBoxes.push_back(&dialog);
    const int answer = dialog.ShowModal();
    g_openBoxes.pop_back();
    // (A window hidden meanwhile stays hidden: raising it would show it.)
    const bool box = !g_openBoxes.empty() && working == g_openBoxes.back();
    if (working && !working->IsBeingDeleted() && (box || working->IsShown()))
        working->Raise();
    return answer;
}

bool BoxIsOpen()
{
    return !g_openBoxes.empty();
}

}  // namespace gui
