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

// A station folder with the installed program, one pending overhaul that starts by itself and
// the simulated tester on COM1; the program closes by itself at the end of the overhaul.
class BlackBox : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            TAVO_CANNOT_RUN("needs a display");
        if (Shell("command -v xdotool").empty())
            TAVO_CANNOT_RUN("needs xdotool");

        ASSERT_TRUE(wxMkdir(inst) && wxMkdir(inst + "/keys") && wxMkdir(inst + "/ports") &&
                    wxMkdir(exchange));
        ASSERT_TRUE(wxCopyFile(TAVO_EXECUTABLE, exe));
        ASSERT_EQ(0, chmod(exe.fn_str(), 0755));
        ASSERT_TRUE(wxCopyFile(FixturePath("crypto/tester/tester.xml"), inst + "/keys/tester.xml"));
        // As installed: without its catalogs the program reports an installation problem first.
        ASSERT_TRUE(wxFileName::Mkdir(inst + "/locales/it", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
                               inst + "/locales/it/TAVO_ZEL9.mo"));
        ASSERT_TRUE(
            WriteBytes(inst + "/TAVO_ZEL9.ini", "[Paths]\nDIR_FAR=" + exchange.ToStdString() +
                                                    "\n[Communication]\nCOMPort=1\n[Options]\n"
                                                    "AutoStartOnSingleRev=1\nAutoCloseOnEnd=1\n"));
        ASSERT_TRUE(
            acceptance_testing::AcceptanceFile(acceptance_testing::Vehicle::Light).Write(acc));

        testersim::SharedKeys keys;
        ASSERT_TRUE(testersim::LoadSharedKeys(FixturePath("crypto/tester").ToStdString(), keys));
        tester.SetKeys(keys);
        tester.SetMeasuringRounds(2);
        tester.SetFinal(testersim::FinalAnswer::Results());
        ASSERT_TRUE(tester.StartAt((inst + "/ports/COM1").ToStdString()));
    }
    void TearDown() override
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }

    void Start()
    {
        pid = fork();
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
    }
    bool Exited()
    {
        if (!exited)
            exited = waitpid(pid, &status, WNOHANG) == pid;
        return exited;
    }
    // The first visible window with that title, empty when there is none.
    static std::string Window(const std::string& title)
    {
        return Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
    }
    // Waits up to ms for a visible window with that title (empty when none came).
    std::string WaitForWindow(const std::string& title, int ms = 30000)
    {
        std::string window;
        for (int waited = 0; waited < ms && (window = Window(title)).empty() && !Exited();
             waited += 100)
            wxMilliSleep(100);
        return window;
    }
    // Without a window manager the focus is whoever took it last: the window is focused
    // before the key goes to the display.
    static void Press(const std::string& window, const std::string& key)
    {
        Shell("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key " + key);
    }
    // Presses Enter on the window with that title, again while it is still there, until it
    // has gone; false when it stays.
    bool Confirm(const std::string& title)
    {
        for (int waited = 0; waited < 30000; waited += 100) {
            const std::string window = Window(title);
            if (window.empty() || Exited())
                return true;
            if (waited % 2000 == 0)
                Press(window, "Return");
            wxMilliSleep(100);
        }
        return false;
    }
    bool WaitForExit(int ms = 30000)
    {
        for (int waited = 0; waited < ms && !Exited(); waited += 100)
            wxMilliSleep(100);
        return exited;
    }
    bool ExitedCleanly() const { return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    void ExpectResultsWritten() const
    {
        EXPECT_FALSE(wxFileExists(acc)) << "the acceptance file is deleted";
        const std::string results =
            ReadBytes(wxFileName(acc).GetPathWithSep() + wxFileName(acc).GetName() + ".FAR");
        size_t lines = 0;
        for (size_t at = results.find("\r\n"); at != std::string::npos;
             at = results.find("\r\n", at + 2))
            ++lines;
        EXPECT_EQ(31u, lines) << results;
        EXPECT_EQ(0u, results.rfind("[ProvaFari]\r\nMarca=Simulated Optics\r\n", 0)) << results;
        EXPECT_NE(std::string::npos, results.find("\r\nEsito=R\r\n")) << results;
        EXPECT_NE(std::string::npos, results.find("\r\nOperatore=MARIO ROSSI\r\n")) << results;
    }

    TempDir root;
    const wxString inst = root.File("inst");
    const wxString exchange = root.File("exchange");
    const wxString exe = inst + "/TAVO_ZEL9";
    const wxString acc =
        exchange + wxString::Format("/%d000001.ACC", wxDateTime::Now().GetYear() % 100);
    testersim::TesterSimulator tester;
    pid_t pid = -1;
    int status = -1;
    bool exited = false;
};

TEST_F(BlackBox, OneOverhaulFromStartToExit)
{
    Start();
    // The report dialog appears once the results are in; Enter confirms it (OK is the default).
    ASSERT_FALSE(WaitForWindow("Overhaul report").empty()) << "the report dialog did not appear";
    ASSERT_TRUE(Confirm("Overhaul report"));
    ASSERT_TRUE(WaitForExit()) << "the program did not close by itself";
    EXPECT_TRUE(ExitedCleanly()) << "status " << status;
    ExpectResultsWritten();
}

TEST_F(BlackBox, TheReportWaitsForARelistingBoxThenTheProgramClosesCleanly)
{
    // The tester keeps measuring until the box below is up.
    tester.SetMeasuringRounds(1000000);
    Start();
    ASSERT_FALSE(WaitForWindow(".*Overhaul in progress.*").empty())
        << "the measurement window did not appear";

    // A file with the overhaul's own plate is moved in while measuring (one event): the
    // re-listing says so, and its box stays up.
    const wxString twin = root.File("twin.ACC");
    ASSERT_TRUE(WriteBytes(twin,
                           "[DatiLibrettoVeicolo]\r\nFabbrica=FORD\r\nTarga=AB123CD\r\n"
                           "Telaio=WF0DXXGAJD1234567\r\n"));
    ASSERT_TRUE(wxRenameFile(
        twin, exchange + wxString::Format("/%d000002.ACC", wxDateTime::Now().GetYear() % 100)));
    const std::string kBox = "Error listing acceptance files";
    ASSERT_FALSE(WaitForWindow(kBox).empty()) << "no duplicate box";

    // The results are ready while the box is up: the report waits for the box (over several of
    // the program's polls), so the key meant for the box cannot confirm a report unseen.
    tester.SetMeasuringRounds(0);
    EXPECT_TRUE(WaitForWindow("Overhaul report", 3500).empty())
        << "the report opened while the box was up";
    ASSERT_FALSE(Exited()) << "status " << status;
    ASSERT_TRUE(wxFileExists(acc)) << "the overhaul ended under the box";

    // The box answered, the report comes; its OK ends the overhaul and the program. The results
    // file arriving lists the folder again: a box of that listing may come before the end, and
    // the program ends once it is answered.
    ASSERT_TRUE(Confirm(kBox));
    ASSERT_FALSE(WaitForWindow("Overhaul report").empty()) << "the report dialog did not appear";
    ASSERT_TRUE(Confirm("Overhaul report"));
    for (int waited = 0; waited < 30000 && !Exited(); waited += 100) {
        const std::string box = Window(kBox);
        if (!box.empty() && waited % 2000 == 0)
            Press(box, "Return");
        wxMilliSleep(100);
    }
    ASSERT_TRUE(Exited()) << "the program did not close by itself";
    EXPECT_TRUE(ExitedCleanly()) << "status " << status;
    ExpectResultsWritten();
}

}  // namespace
