#include "gui/keyboard.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include "gui/messagebox.h"

namespace gui {

namespace {

// True when the GTK window is one of the program's that cannot take input now. The boxes are
// the toolkit's own dialogs, which the framework neither lists nor disables: a box under another
// is held by the toolkit's grab of the innermost one.
bool CannotTakeInput(GtkWidget* widget, const wxWindow* working)
{
    for (const wxDialog* box : OpenBoxes())
        if (box->GetHandle() == widget)
            return box != working;
    for (const wxWindow* window : wxTopLevelWindows)
        if (window->GetHandle() == widget)
            return !window->IsEnabled();
    return false;
}

// Runs whenever a widget is given the keyboard, before the widget's own handlers.
gboolean OnFocusIn(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget))
        return TRUE;
    wxWindow* working = WorkingWindow();
    if (working && working->GetHandle() != widget && CannotTakeInput(widget, working))
        working->Raise();
    return TRUE;  // stays installed
}

}  // namespace

wxWindow* WorkingWindow()
{
    // Whether a window is active says less: the window manager's own keys (Alt+F4) take the
    // focus from it for a moment.
    if (!OpenBoxes().empty())
        return OpenBoxes().back();
    wxWindow* newest = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown() && window->IsEnabled() && !window->IsBeingDeleted())
            newest = window;
    return newest;
}

KeyboardToWorkingWindow::KeyboardToWorkingWindow()
{
    // Every window gets this signal when the window manager gives it the keyboard, the
    // toolkit's own dialogs too, whatever holds input meanwhile.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    m_signal = g_signal_lookup("focus-in-event", GTK_TYPE_WIDGET);
    m_hook = g_signal_add_emission_hook(m_signal, 0, OnFocusIn, nullptr, nullptr);
}

KeyboardToWorkingWindow::~KeyboardToWorkingWindow()
{
    g_signal_remove_emission_hook(m_signal, m_hook);
}

}  // namespace gui
