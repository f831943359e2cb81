#include "support/real_keys.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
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

void ClickInside(wxTopLevelWindow& window)
{
    const std::string id = Shell("xdotool search --onlyvisible --name '" +
                                 window.GetTitle().ToStdString() + "' 2>/dev/null | head -n 1");
    if (id.empty()) {
        ADD_FAILURE() << "no window on the display is titled \"" << window.GetTitle() << "\"";
        return;
    }
    Shell("xdotool mousemove --window " + id + " 40 40 click 1 2>/dev/null");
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

}  // namespace testing_support
