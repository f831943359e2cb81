#pragma once
// Every message box of the program goes through here (Windows' MessageBox stood here), so there
// is one place that builds them and tests can drive them with the framework's modal hooks.

#include <vector>
#include <wx/string.h>

class wxDialog;
class wxWindow;

namespace gui {

// Shows a modal, centred message box and returns the button pressed (wxID_OK, wxID_YES, ...).
// style: the wxMessageDialog flags (wxOK, wxYES_NO, wxNO_DEFAULT, wxICON_...).
// When the box closes, the keyboard goes back to the program's window that held it before.
int MessageBox(const wxString& message, const wxString& caption, long style,
               wxWindow* parent = nullptr, const wxString& extendedMessage = wxString());

// True while a box of MessageBox is open: a window that would open by itself waits for it.
bool BoxIsOpen();

// The boxes of MessageBox open now, the innermost last: a box the program raises by itself (a
// listing's, the end of an overhaul) may come over another one.
const std::vector<wxDialog*>& OpenBoxes();

}  // namespace gui
