#include "support/real_keys.h"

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

bool WaitForFocusInside(wxTopLevelWindow& window, int ms)
{
    return PumpActiveUntil(
        [&window] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == &window && window.IsActive();
        },
        ms);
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

int RealBoxAnswer::Enter(wxDialog* dialog)
{
    Box box;
    if (const auto* message = dynamic_cast<wxMessageDialog*>(dialog))
        box.message = message->GetMessage();
    box.caption = dialog->GetTitle();
    m_boxes.push_back(box);
    const size_t index = m_boxes.size() - 1;
    // Run from the box's own modal loop, once it is on the screen.
    wxTheApp->CallAfter([this, index] {
        const std::string caption = m_boxes[index].caption.ToStdString();
        m_boxes[index].active =
            PumpActiveUntil([&caption] { return ActiveWindowTitle() == caption; }, 5000);
        if (!m_boxes[index].active) {
            // The case has failed; the box is given the keyboard by force, so the run ends.
            Shell("xdotool search --onlyvisible --name '^" + caption +
                  "$' windowfocus --sync 2>/dev/null");
        }
        PressKey(m_key);
    });
    return wxID_NONE;  // shown as the program shows it
}

}  // namespace testing_support
