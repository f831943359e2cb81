// Starts the real program the way an operator's shortcut might: through a relative path, from
// another folder, with stray arguments, and checks that it used the settings file beside itself.
#include <gtest/gtest.h>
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
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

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
        for (int waited = 0; waited < 15000 && !written; waited += 50) {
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

}  // namespace
