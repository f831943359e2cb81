#pragma once
// Where the keyboard belongs: the program's window the operator works in, and a guard that hands
// the keyboard on to it whenever a window that cannot take input is given it.

class wxWindow;

namespace gui {

// The program's window the operator works in: the innermost open box, else the newest window
// that is shown and takes input (a modal dialog or the measurement window disables the others).
// Null while none is shown (between two windows).
wxWindow* WorkingWindow();

// While it lives, a window of the program that cannot take input (one that another of its
// windows disables, or a box with another box over it) passes the keyboard on to the working
// window whenever it is given it: by Alt+Tab, by a click on its visible part or by the window
// manager's own choice. Without this a window manager may leave the keyboard on a window lying
// under the one in use (openbox does, with the measurement window kept out of its window cycle
// and a box that came over another), and no key would do what the operator sees. The main window
// keeps one for the whole run.
class KeyboardToWorkingWindow {
public:
    KeyboardToWorkingWindow();
    ~KeyboardToWorkingWindow();
    KeyboardToWorkingWindow(const KeyboardToWorkingWindow&) = delete;
    KeyboardToWorkingWindow& operator=(const KeyboardToWorkingWindow&) = delete;

private:
    unsigned m_signal = 0;
    unsigned long m_hook = 0;
};

}  // namespace gui
