// Starts the real program the way an operator's shortcut might: through a relative path, from
// another folder, with stray arguments, and checks that it used the settings file beside itself.
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "support/test_support.h"

using testing_support::ReadBytes;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// How long a start may take: seconds on a machine loaded by other work.
constexpr int kStartMs = 30000;

// Runs argv in cwd with the environment given on top of ours; returns the child's pid.
pid_t Start(const wxString& cwd, const std::vector<std::string>& args,
            const std::vector<std::string>& env)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.fn_str()) != 0)
            _exit(127);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST(StartUp, UsesTheSettingsFileBesideTheExecutableWhateverTheStart)
{
    struct Case {
        const char* exeName;
        std::vector<std::string> extraArgs;
        const char* linkName;  // started through a link of this name in bin/, if any
    } cases[] = {
        {"TAVO_ZEL9", {}, nullptr},
        {"LANE2", {"--bogus", "-x", "file.ini"}, nullptr},  // renamed copy, arguments ignored
        {"TAVO_ZEL9", {}, "tavo"},  // name and folder both from the real file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkName ? c.linkName : c.exeName);
        TempDir root;
        const wxString inst = root.File("inst");
        wxMkdir(inst);
        wxMkdir(root.File("elsewhere"));
        wxMkdir(root.File("far"));
        const wxString exe = inst + "/" + c.exeName;
        ASSERT_TRUE(wxCopyFile(TAVO_EXECUTABLE, exe));
        ASSERT_EQ(chmod(exe.fn_str(), 0755), 0);
        wxFileName::Mkdir(inst + "/locales/it", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                   inst + "/locales/it/" + c.exeName + ".mo");
        // No language yet: the first start stores the system's.
        const wxString ini = inst + "/" + c.exeName + ".ini";
        ASSERT_TRUE(WriteBytes(ini, "[Paths]\nDIR_FAR=" + root.File("far").ToStdString() + "\n"));
        // A settings file where a start from the working folder would look.
        const wxString decoy = root.File("elsewhere") + "/" + c.exeName + ".ini";
        ASSERT_TRUE(WriteBytes(decoy, "[Paths]\nDIR_FAR=/nowhere\n"));

        std::vector<std::string> args{std::string("../inst/") + c.exeName};
        if (c.linkName) {
            wxMkdir(root.File("bin"));
            ASSERT_EQ(symlink((std::string("../inst/") + c.exeName).c_str(),
                              (root.File("bin") + "/" + c.linkName).fn_str()),
                      0);
            args[0] = std::string("../bin/") + c.linkName;
        }
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        const pid_t pid =
            Start(root.File("elsewhere"), args,
                  {"LC_ALL=it_IT.UTF-8", "LANGUAGE=", "HOME=" + root.Path().ToStdString()});
        ASSERT_GT(pid, 0);

        const std::string stored = "Language=110";  // Italian, in the file's numbering
        bool written = false;
        for (int waited = 0; waited < kStartMs && !written; waited += 50) {
            written = ReadBytes(ini).find(stored) != std::string::npos;
            if (!written)
                wxMilliSleep(50);
        }
        int status = 0;
        const bool running = waitpid(pid, &status, WNOHANG) == 0;
        Stop(pid);
        EXPECT_TRUE(running) << "the program ended on its own";
        EXPECT_TRUE(written) << ReadBytes(ini);
        EXPECT_EQ(ReadBytes(decoy), "[Paths]\nDIR_FAR=/nowhere\n");
        if (c.linkName) {
            EXPECT_FALSE(wxFileExists(inst + "/" + c.linkName + ".ini"));
            EXPECT_FALSE(wxFileExists(root.File("bin") + "/" + c.linkName + ".ini"));
        }
    }
}

// The names of the program's windows on the display.
std::vector<std::string> WindowNames(pid_t pid)
{
    const std::string names =
        Shell("for w in $(xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
              " --name . 2>/dev/null); do xdotool getwindowname $w; done");
    std::vector<std::string> list;
    size_t start = 0;
    while (start < names.size()) {
        const size_t end = std::min(names.find('\n', start), names.size());
        list.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// Settings that cannot be written or read are said in the program's own box, before the main
// window, and the framework's English pop-ups never appear.
TEST(StartUp, SettingsProblemsAreSaidInTheProgramsOwnBoxOnly)
{
    if (!getenv("DISPLAY"))
        TAVO_CANNOT_RUN("needs a display");
    if (Shell("command -v xdotool").empty())
        TAVO_CANNOT_RUN("needs xdotool");
    const std::string unreadable = "\xEF\xBB\xBF; lane 2\n[Paths]\nDIR_FAR=/srv/in\n; Citt\xE0\n";
    struct Case {
        const char* what;
        bool settingsFolder;  // the settings path taken by a folder: nothing can be written
        std::string bytes;    // else the settings file
    } cases[] = {
        {"settings that cannot be written", true, ""},
        {"a settings file that cannot be read", false, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const wxString inst = root.File("inst");
        ASSERT_TRUE(wxMkdir(inst));
        const wxString exe = inst + "/TAVO_ZEL9";
        ASSERT_TRUE(wxCopyFile(TAVO_EXECUTABLE, exe));
        ASSERT_EQ(chmod(exe.fn_str(), 0755), 0);
        ASSERT_TRUE(wxFileName::Mkdir(inst + "/locales/it", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                               inst + "/locales/it/TAVO_ZEL9.mo"));
        const wxString ini = inst + "/TAVO_ZEL9.ini";
        if (c.settingsFolder) {
            ASSERT_TRUE(wxMkdir(ini));
        } else {
            ASSERT_TRUE(WriteBytes(ini, c.bytes));
        }

        const pid_t pid = Start(inst, {exe.ToStdString()},
                                {"LC_ALL=it_IT.UTF-8", "LANGUAGE=",
                                 "HOME=" + root.Path().ToStdString()});
        ASSERT_GT(pid, 0);
        const std::string ours = "Errore di configurazione";
        std::vector<std::string> names;
        for (int waited = 0; waited < kStartMs; waited += 50) {
            names = WindowNames(pid);
            if (std::find(names.begin(), names.end(), ours) != names.end())
                break;
            wxMilliSleep(50);
        }
        // A framework pop-up would come at the next idle time, while the box is up.
        for (int waited = 0; waited < 1000; waited += 100) {
            for (const std::string& name : WindowNames(pid))
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            wxMilliSleep(100);
        }
        Stop(pid);
        EXPECT_EQ(names, std::vector<std::string>{ours});
        if (!c.settingsFolder) {
            EXPECT_EQ(ReadBytes(ini), c.bytes);
        }
    }
}

}  // namespace
