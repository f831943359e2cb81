#include "gui/messagebox.h"

#include <wx/msgdlg.h>

namespace gui {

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
    return dialog.ShowModal();
}

}  // namespace gui
