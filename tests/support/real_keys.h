#pragma once
// Keys pressed on the display for real (XTEST through xdotool), with a window manager on the
// test's display so that focus moves as on an operator's desktop. A synthesised key event
// reaches a dialog even where GTK's focus would not, so keyboard and focus cases use these.
// Cases that press keys run alone on the display (SERIAL): input goes to the focused window.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;
class wxTopLevelWindow;

namespace testing_support {

// Why real keys cannot be pressed here (no display, no xdotool); empty when they can.
std::string RealKeysMissing();

// A window manager for the lifetime of the object: openbox is started on the display unless one
// already manages it, and stopped again if it was started here.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Why there is no window manager on the display; empty when there is one.
    const std::string& Missing() const { return m_missing; }
    // True when the manager is openbox started here (its default key bindings hold).
    bool Ours() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    std::string m_missing;
};

// Presses and releases a key (an xdotool key name: "Escape", "alt+F4").
void PressKey(const std::string& key);

// True once the keyboard focus is on the window or one of its children (bounded wait).
bool WaitForFocusInside(wxTopLevelWindow& window, int ms = 3000);

// Shows the dialog modally and, once it is on screen, runs `inside` from its modal loop; a
// dialog still open 3 s after `inside` is a failure and is ended with wxID_ABORT.
int ShowModalAndDo(wxDialog& dialog, const std::function<void()>& inside);

// While it lives, every message box is shown for real (no test hook answers it) and answered
// with a real key once the window manager has made it the active window, as an operator does.
class RealBoxAnswer : public wxModalDialogHook {
public:
    struct Box {
        wxString message, caption;
        bool active = false;  // the active window when the key was pressed
    };
    // key: an xdotool key name ("Return" takes the box's default button).
    explicit RealBoxAnswer(std::string key);
    ~RealBoxAnswer() override;
    RealBoxAnswer(const RealBoxAnswer&) = delete;
    RealBoxAnswer& operator=(const RealBoxAnswer&) = delete;

    const std::vector<Box>& Boxes() const { return m_boxes; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::string m_key;
    std::vector<Box> m_boxes;
};

}  // namespace testing_support
