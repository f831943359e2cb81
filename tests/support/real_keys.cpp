#include "support/real_keys.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/time.h>
#include <wx/toplevel.h>

#include "support/pump.h"
#include "support/test_support.h"

namespace testing_support {

namespace {

// The name the display's window manager gives itself; empty when none manages the display. The
// supporting window is looked up as well, so a property left by a manager that ended counts
// for nothing.
std::string WindowManagerName()
{
    const std::string check = Shell("xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const size_t id = check.find("# ");
    if (id == std::string::npos)
        return std::string();
    const std::string name =
        Shell("xprop -notype -id " + check.substr(id + 2) + " _NET_WM_NAME 2>/dev/null");
    const size_t equals = name.find(" = ");
    return equals == std::string::npos ? std::string() : name.substr(equals + 3);
}

// The title of the window the window manager holds active (_NET_ACTIVE_WINDOW); empty when none.
std::string ActiveWindowTitle()
{
    return Shell("xdotool getactivewindow getwindowname 2>/dev/null");
}

// The title of the top-level window that holds the X input focus; empty when none.
std::string FocusWindowTitle()
{
    return Shell("xdotool getwindowfocus getwindowname 2>/dev/null");
}

// The title of the window on top of all others (the last of _NET_CLIENT_LIST_STACKING, which the
// window manager keeps from bottom to top); empty when none.
std::string TopWindowTitle()
{
    const std::string stacking = Shell("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null");
    const size_t last = stacking.find_last_of(" ,#");
    if (stacking.find("0x") == std::string::npos || last == std::string::npos)
        return std::string();
    return Shell("xdotool getwindowname " + stacking.substr(last + 1) + " 2>/dev/null");
}

bool HaveCommand(const char* command)
{
    return !Shell(std::string("command -v ") + command).empty();
}

}  // namespace

std::string RealKeysMissing()
{
    if (!getenv("DISPLAY"))
        return "needs a display";
    if (!HaveCommand("xdotool"))
        return "needs xdotool";
    return std::string();
}

WindowManager::WindowManager()
{
    m_missing = RealKeysMissing();
    if (!m_missing.empty() || !WindowManagerName().empty())
        return;
    if (!HaveCommand("xprop") || !HaveCommand("openbox")) {
        m_missing = "needs openbox and xprop to put a window manager on the display";
        return;
    }
    // Whatever openbox keeps of its own goes into a folder of the build's temporary tree.
    static TempDir home;
    m_pid = fork();
    if (m_pid == 0) {
        setenv("HOME", home.Path().fn_str(), 1);
        setenv("XDG_CONFIG_HOME", home.File("config").fn_str(), 1);
        setenv("XDG_CACHE_HOME", home.File("cache").fn_str(), 1);
        // Its notes about menus it lacks are no part of the test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0) {
        m_missing = "cannot start openbox";
        return;
    }
    for (int waited = 0; waited < 5000; waited += 50) {
        if (!WindowManagerName().empty())
            return;
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            m_missing = "openbox ended at once";
            return;
        }
        usleep(50 * 1000);
    }
    m_missing = "openbox did not take the display";
}

WindowManager::~WindowManager()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

void PressKey(const std::string& key)
{
    Shell("xdotool key --clearmodifiers " + key + " 2>/dev/null");
}

bool WindowManagerCaughtUp()
{
    // The display hands the window manager its keys and requests in the order they came: a
    // change of the number of desktops asked for after the keys shows once the keys are handled.
    // The count goes between 1 and 2, so that each call asks for a change.
    const std::string now = Shell("xdotool get_num_desktops 2>/dev/null");
    const std::string wanted = now == "2" ? "1" : "2";
    Shell("xdotool set_num_desktops " + wanted + " 2>/dev/null");
    return PumpActiveUntil(
        [&wanted] { return Shell("xdotool get_num_desktops 2>/dev/null") == wanted; }, 5000);
}

bool WaitForFocusInside(wxTopLevelWindow& window, int ms)
{
    return PumpActiveUntil(
        [&window] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == &window && window.IsActive();
        },
        ms);
}

bool HoldsKeysOnTop(const wxString& title)
{
    const std::string wanted = title.ToStdString();
    return ActiveWindowTitle() == wanted && FocusWindowTitle() == wanted &&
           TopWindowTitle() == wanted;
}

bool WaitForKeysOnTop(const wxString& title, int ms)
{
    return PumpActiveUntil([&title] { return HoldsKeysOnTop(title); }, ms);
}

std::string KeysAndTop()
{
    return "active \"" + ActiveWindowTitle() + "\", focused \"" + FocusWindowTitle() +
           "\", on top \"" + TopWindowTitle() + "\"";
}

int ShowModalAndDo(wxDialog& dialog, const std::function<void()>& inside)
{
    wxTheApp->CallAfter([&dialog, inside] {
        if (!PumpActiveUntil([&dialog] { return dialog.IsShownOnScreen(); }, 5000))
            ADD_FAILURE() << "the dialog did not come on screen";
        inside();
        if (!PumpActiveUntil([&dialog] { return !dialog.IsModal(); }, 3000)) {
            ADD_FAILURE() << "the dialog is still shown";
            dialog.EndModal(wxID_ABORT);
        }
    });
    return dialog.ShowModal();
}

RealBoxAnswer::RealBoxAnswer(std::string key) : m_key(std::move(key))
{
    Register();
}

RealBoxAnswer::~RealBoxAnswer()
{
    Unregister();
}

void RealBoxAnswer::Answer(const wxString& caption, const std::string& key,
                           std::function<void()> meanwhile)
{
    for (Handling& handling : m_handlings) {
        if (handling.caption == caption) {
            handling = {caption, key, std::move(meanwhile)};
            return;
        }
    }
    m_handlings.push_back({caption, key, std::move(meanwhile)});
}

int RealBoxAnswer::Enter(wxDialog* dialog)
{
    m_showings.push_back(std::make_unique<Showing>());
    Showing* showing = m_showings.back().get();
    showing->dialog = dialog;
    showing->entered = ++m_steps;
    m_open.push_back(showing);

    Box box;
    if (const auto* message = dynamic_cast<wxMessageDialog*>(dialog))
        box.message = message->GetMessage();
    box.caption = dialog->GetTitle();
    Handling handling{box.caption, m_key, nullptr};
    if (!m_handlings.empty()) {
        auto it = std::find_if(m_handlings.begin(), m_handlings.end(),
                               [&box](const Handling& h) { return h.caption == box.caption; });
        if (it == m_handlings.end())
            return wxID_NONE;
        handling = *it;
    }
    m_boxes.push_back(box);
    showing->box = m_boxes.size() - 1;
    Note(*showing, "entered (" + std::to_string(m_open.size()) + " open)");
    // Looked at from the dialog's own modal loop every few milliseconds. A timer, not CallAfter:
    // a box shown by a queued event's handler (the end of an overhaul) holds back the calls
    // queued after it until it closes.
    showing->timer.Bind(wxEVT_TIMER,
                        [this, showing, handling](wxTimerEvent&) { Look(*showing, handling); });
    showing->timer.StartOnce(1);
    return wxID_NONE;  // shown as the program shows it
}

void RealBoxAnswer::Look(Showing& showing, const Handling& handling)
{
    if (!showing.open)
        return;
    // Only the innermost dialog is answered: one that came over this one (a listing box) is
    // answered first, and this one once it holds the keyboard on top again.
    if (m_open.back() != &showing) {
        Saw(showing, "not innermost", false);
        showing.innermostSince = 0;
        showing.timer.StartOnce(10);
        return;
    }
    const wxLongLong now = wxGetLocalTimeMillis();
    if (showing.innermostSince == 0)
        showing.innermostSince = now;
    const bool holds = HoldsKeysOnTop(handling.caption);
    Saw(showing, holds ? "holds the keys on top" : "does not hold the keys on top", !holds);
    if (!holds && now - showing.innermostSince < 5000) {
        showing.timer.StartOnce(10);
        return;
    }
    if (showing.presses == 0) {
        m_boxes[showing.box].active = holds;
        if (!holds) {
            // The case has failed; the dialog is given the keyboard by force, so the run ends.
            const std::string caption = handling.caption.ToStdString();
            ADD_FAILURE() << "\"" << caption
                          << "\" does not hold the keys on top: " << KeysAndTop();
            Shell("timeout 5 xdotool search --onlyvisible --name '^" + caption +
                  "$' windowactivate --sync windowfocus --sync 2>/dev/null");
        }
        if (handling.meanwhile)
            handling.meanwhile();
    }
    PressKey(handling.key);
    ++showing.presses;
    showing.pressed = ++m_steps;
    Note(showing, "pressed " + handling.key);
    // A box that came up between the key and its delivery took the key, as it would take an
    // operator's: the key is given again once this dialog holds the keyboard on top again, at once
    // when the box is one answered here (TookKeyOfAnother), else after a while.
    showing.innermostSince = 0;
    showing.timer.StartOnce(3000);
}

void RealBoxAnswer::TookKeyOfAnother(const Showing& closed)
{
    // The dialog under it whose key was pressed before it came and is still awaited.
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        Showing& meant = **it;
        if (meant.box == SIZE_MAX || meant.pressed == 0 || meant.pressed > closed.entered)
            continue;
        m_boxes[closed.box].tookKeyOf = m_boxes[meant.box].caption;
        Note(closed, "took the key pressed for \"" + m_boxes[meant.box].caption.ToStdString() +
                         "\" #" + std::to_string(meant.box));
        // Given again once that dialog holds the keyboard on top again.
        meant.innermostSince = 0;
        meant.timer.StartOnce(10);
        return;
    }
}

void RealBoxAnswer::Saw(Showing& showing, const std::string& what, bool details)
{
    if (showing.seen == what)
        return;
    showing.seen = what;
    Note(showing, details ? what + ": " + KeysAndTop() : what);
}

void RealBoxAnswer::Note(const Showing& showing, const std::string& what)
{
    m_record += std::to_string((wxGetLocalTimeMillis() - m_since).GetValue()) + " ms: \"" +
                m_boxes[showing.box].caption.ToStdString() + "\" #" + std::to_string(showing.box) +
                " " + what + "\n";
}

void RealBoxAnswer::Exit(wxDialog* dialog)
{
    for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
        if ((*it)->dialog == dialog) {
            Showing& showing = **it;
            showing.open = false;
            showing.timer.Stop();
            m_open.erase(std::next(it).base());
            if (showing.box != SIZE_MAX) {
                Note(showing, "closed after " + std::to_string(showing.presses) + " key(s)");
                if (showing.presses == 0)
                    TookKeyOfAnother(showing);
            }
            return;
        }
    }
}

}  // namespace testing_support
