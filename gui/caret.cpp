#include "gui/caret.h"

#include <wx/textctrl.h>

namespace gui {

namespace {

// The framework styles its GTK widgets through a CSS provider of their own, reachable only
// from a derived class; the caret colour is one property of that style.
struct CssAccess : wxTextCtrl {
    static void Apply(wxWindow* window, const char* css)
    {
        void (wxWindow::*apply)(const char*) = &CssAccess::GTKApplyCssStyle;
        (window->*apply)(css);
    }
};

}  // namespace

void HideCaret(wxWindow* field)
{
    if (!wxDynamicCast(field, wxTextCtrl))
        return;
#ifdef __WXGTK3__
    CssAccess::Apply(field, "* { caret-color: transparent; }");
#endif
}

}  // namespace gui
