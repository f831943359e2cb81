// The installed program as a station runs it: one pending overhaul, the tester on COM1, start
// and close by themselves. The operator only confirms the report with Enter, pressed on the
// display through XTEST.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "support/test_support.h"
#include "tester_simulator.h"
#include "support/acceptance_fixture.h"

using testing_support::FixturePath;
using testing_support::ReadBytes;
using testing_support::Shell;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

TEST(BlackBox, OneOverhaulFromStartToExit)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    if (Shell("command -v xdotool").empty())
        GTEST_SKIP() << "needs xdotool";

    TempDir root;
    const wxString inst = root.File("inst");
    const wxString exchange = root.File("exchange");
    ASSERT_TRUE(wxMkdir(inst) && wxMkdir(inst + "/keys") && wxMkdir(inst + "/ports") &&
                wxMkdir(exchange));
    const wxString exe = inst + "/TAVO_ZEL9";
    ASSERT_TRUE(wxCopyFile(TAVO_EXECUTABLE, exe));
    ASSERT_EQ(0, chmod(exe.fn_str(), 0755));
    ASSERT_TRUE(wxCopyFile(FixturePath("crypto/tester/tester.xml"), inst + "/keys/tester.xml"));
    // As installed: without its catalogs the program reports an installation problem first.
    ASSERT_TRUE(wxFileName::Mkdir(inst + "/locales/it", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                           inst + "/locales/it/TAVO_ZEL9.mo"));
    ASSERT_TRUE(WriteBytes(inst + "/TAVO_ZEL9.ini",
                           "[Paths]\nDIR_FAR=" + exchange.ToStdString() +
                               "\n[Communication]\nCOMPort=1\n[Options]\n"
                               "AutoStartOnSingleRev=1\nAutoCloseOnEnd=1\n"));
    const wxString acc =
        exchange + wxString::Format("/%d000001.ACC", wxDateTime::Now().GetYear() % 100);
    ASSERT_TRUE(acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light).Write(acc));

    testersim::TesterSimulator tester;
    testersim::SharedKeys keys;
    ASSERT_TRUE(testersim::LoadSharedKeys(FixturePath("crypto/tester").ToStdString(), keys));
    tester.SetKeys(keys);
    tester.SetMeasuringRounds(2);
    tester.SetFinal(testersim::FinalAnswer::Results());
    ASSERT_TRUE(tester.StartAt((inst + "/ports/COM1").ToStdString()));

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(root.Path().fn_str()) != 0)
            _exit(127);
        setenv("HOME", root.Path().fn_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANGUAGE", "", 1);
        execl(exe.fn_str(), exe.fn_str().data(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);

    // The report dialog appears once the results are in; Enter confirms it (OK is the default).
    std::string dialog;
    for (int waited = 0; waited < 30000 && dialog.empty(); waited += 200) {
        dialog = Shell("xdotool search --onlyvisible --name '^Overhaul report$' 2>/dev/null | head -1");
        if (dialog.empty())
            wxMilliSleep(200);
    }
    ASSERT_FALSE(dialog.empty()) << "the report dialog did not appear";

    // Without a window manager the focus is whoever took it last: while the dialog is still
    // there, it is focused again and Enter pressed again.
    int status = -1;
    bool exited = false;
    for (int waited = 0; waited < 30000 && !exited; waited += 100) {
        if (waited % 2000 == 0 &&
            !Shell("xdotool search --onlyvisible --name '^Overhaul report$' 2>/dev/null").empty())
            Shell("xdotool windowfocus --sync " + dialog + " 2>/dev/null; xdotool key Return");
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited)
            wxMilliSleep(100);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(exited) << "the program did not close by itself";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_FALSE(wxFileExists(acc)) << "the acceptance file is deleted";
    const std::string results = ReadBytes(wxFileName(acc).GetPathWithSep() +
                                          wxFileName(acc).GetName() + ".FAR");
    size_t lines = 0;
    for (size_t at = results.find("\r\n"); at != std::string::npos; at = results.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(31u, lines) << results;
    EXPECT_EQ(0u, results.rfind("[ProvaFari]\r\nMarca=Simulated Optics\r\n", 0)) << results;
    EXPECT_NE(std::string::npos, results.find("\r\nEsito=R\r\n")) << results;
    EXPECT_NE(std::string::npos, results.find("\r\nOperatore=MARIO ROSSI\r\n")) << results;
}

}  // namespace
