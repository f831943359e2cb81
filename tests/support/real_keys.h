#pragma once
// Keys pressed on the display for real (XTEST through xdotool), with a window manager on the
// test's display so that focus moves as on an operator's desktop. A synthesised key event
// reaches a dialog even where GTK's focus would not, so keyboard and focus cases use these.
// Cases that press keys run alone on the display (SERIAL): input goes to the focused window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/longlong.h>
#include <wx/time.h>
#include <wx/timer.h>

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

// Returns once the window manager has handled the keys pressed before (its own bindings, such as
// Alt+Tab, move the focus before this returns); false when it did not answer in time.
bool WindowManagerCaughtUp();

// True once the keyboard focus is on the window or one of its children (bounded wait).
bool WaitForFocusInside(wxTopLevelWindow& window, int ms = 3000);

// True when the window titled `title` is at once the window manager's active window, the one
// that holds the X input focus and the one on top of all the display's windows: a key then goes
// to the window the operator sees.
bool HoldsKeysOnTop(const wxString& title);

// HoldsKeysOnTop, waited for (bounded), running the loop that runs now.
bool WaitForKeysOnTop(const wxString& title, int ms = 5000);

// The titles of the active, focused and top windows, for a failure's message.
std::string KeysAndTop();

// Shows the dialog modally and, once it is on screen, runs `inside` from its modal loop; a
// dialog still open 3 s after `inside` is a failure and is ended with wxID_ABORT.
int ShowModalAndDo(wxDialog& dialog, const std::function<void()>& inside);

// While it lives, every message box is shown for real (no test hook answers it) and answered
// with a real key once it holds the keyboard on top of the display, as an operator does.
class RealBoxAnswer : public wxModalDialogHook {
public:
    struct Box {
        wxString message, caption;
        bool active = false;  // held the keyboard on top when the key was pressed
        // Set when it came up between the key pressed for the dialog under it and the key's
        // delivery, and closed on that key: the toolkit gives a key to the innermost modal
        // dialog, as it would an operator's. That dialog's key is given again.
        wxString tookKeyOf;
    };
    // key: an xdotool key name ("Return" takes the box's default button).
    explicit RealBoxAnswer(std::string key);
    ~RealBoxAnswer() override;
    RealBoxAnswer(const RealBoxAnswer&) = delete;
    RealBoxAnswer& operator=(const RealBoxAnswer&) = delete;

    // From then on only the dialogs titled `caption` given here are answered (each with its
    // key, after `meanwhile` has run from its loop); the others show as the program shows them.
    // A caption given again is answered as given last.
    void Answer(const wxString& caption, const std::string& key,
                std::function<void()> meanwhile = nullptr);

    // The dialogs answered, in the order they came.
    const std::vector<Box>& Boxes() const { return m_boxes; }

    // What each dialog saw and when (entered, looked at, key pressed, closed), one line each,
    // for a failure's message.
    std::string Record() const { return m_record; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Handling {
        wxString caption;
        std::string key;
        std::function<void()> meanwhile;
    };
    // One showing of a dialog, kept until the hook goes.
    struct Showing {
        wxDialog* dialog = nullptr;
        bool open = true;
        size_t box = SIZE_MAX;  // in m_boxes, when answered here
        wxLongLong innermostSince = 0;
        int presses = 0;
        // When it came and when its key was last pressed, in the order of what the hook did.
        unsigned entered = 0, pressed = 0;
        std::string seen;  // what Look saw last, noted when it changes
        wxTimer timer;
    };
    void Look(Showing& showing, const Handling& handling);
    void Note(const Showing& showing, const std::string& what);
    // A dialog closed with no key pressed for it: the key it took is found.
    void TookKeyOfAnother(const Showing& closed);
    // Notes what Look sees when it differs from what it saw last.
    void Saw(Showing& showing, const std::string& what, bool details);

    std::string m_key;
    std::vector<Handling> m_handlings;
    std::vector<Box> m_boxes;
    std::vector<std::unique_ptr<Showing>> m_showings;
    std::vector<Showing*> m_open;  // the dialogs shown now, the innermost last
    unsigned m_steps = 0;
    std::string m_record;
    wxLongLong m_since = wxGetLocalTimeMillis();
};

}  // namespace testing_support
