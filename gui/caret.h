#pragma once
// Read-only fields show no blinking caret (Windows' HideCaret stood here).

class wxWindow;

namespace gui {

// Hides the text caret of a native text field; other windows are left alone.
void HideCaret(wxWindow* field);

}  // namespace gui
