#include "gui/messagebox.h"

#include "gui/keyboard.h"

#include <vector>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace gui {

namespace {

std::vector<wxDialog*> g_openBoxes;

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
    wxWeakRef<wxWindow> working(WorkingWindow());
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

const std::vector<wxDialog*>& OpenBoxes()
{
    return g_openBoxes;
}

}  // namespace gui
