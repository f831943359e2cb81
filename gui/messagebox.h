#pragma once
// Every message box of the program goes through here (Windows' MessageBox stood here), so there
// is one place that builds them and tests can drive them with the framework's modal hooks.

#include <wx/string.h>

class wxWindow;

namespace gui {

// Shows a modal, centred message box and returns the button pressed (wxID_OK, wxID_YES, ...).
// style: the wxMessageDialog flags (wxOK, wxYES_NO, wxNO_DEFAULT, wxICON_...).
int MessageBox(const wxString& message, const wxString& caption, long style,
               wxWindow* parent = nullptr, const wxString& extendedMessage = wxString());

}  // namespace gui
