/*
 * Shows a modal message box and returns ShowModal's button ID, so callers compare with wxID_YES,
 * not with the style flag wxYES.
 */
#include "platform/messagebox.h"

#include <wx/msgdlg.h>

namespace platform {

int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent,
               const wxString& extendedMessage)
{
    wxMessageDialog dialog(parent, message, caption, style | wxCENTRE);
    if (!extendedMessage.empty())
        dialog.SetExtendedMessage(extendedMessage);
    return dialog.ShowModal();
}

}  // namespace platform
