// Writing the results file through the temporary file in the working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "measurement/overhaul.h"
#include "support/test_support.h"

namespace {

using overhaul::ResultsWriter;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Runs the test in another working directory and goes back afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const wxString& path) : m_previous(wxGetCwd())
    {
        EXPECT_TRUE(wxSetWorkingDirectory(path));
    }
    ~WorkingDirectory() { wxSetWorkingDirectory(m_previous); }

private:
    wxString m_previous;
};

// A folder nobody may create files in: read-only for ordinary users; root passes permission
// checks, so it gets a folder of the proc file system instead.
class UnwritableFolder {
public:
    UnwritableFolder()
    {
        if (geteuid() == 0) {
            m_path = "/proc";
        } else {
            m_path = m_dir.File("locked");
            wxMkdir(m_path);
            chmod(m_path.fn_str(), 0555);
        }
    }
    ~UnwritableFolder()
    {
        if (m_path != "/proc")
            chmod(m_path.fn_str(), 0755);
    }
    const wxString& Path() const { return m_path; }

private:
    TempDir m_dir;
    wxString m_path;
};

wxFileName Destination(const TempDir& dir)
{
    return wxFileName(dir.Path(), "26000001.FAR");
}

void Fill(ResultsWriter& writer)
{
    writer.Buffer().AddLine("[ProvaFari]");
    writer.Buffer().AddLine(wxString::FromUTF8("Operatore=Nicol\xC3\xB2"));
}

void CreateAndWrite(ResultsWriter& writer)
{
    ASSERT_TRUE(writer.Create());
    Fill(writer);
    ASSERT_TRUE(writer.Write());
}

const std::string kWritten = "[ProvaFari]\r\nOperatore=Nicol\xC3\xB2\r\n";

TEST(OverhaulResultsFile, Names)
{
    EXPECT_EQ(overhaul::ResultsFileName(wxFileName("/exchange/26000001.ACC")).GetFullPath(),
              "/exchange/26000001.FAR");
    EXPECT_EQ(overhaul::ResultsFileName(wxFileName("/exchange/26000001.ac2")).GetFullPath(),
              "/exchange/26000001.FAR");
    TempDir work;
    WorkingDirectory cwd(work.Path());
    EXPECT_EQ(overhaul::TemporaryFileName(wxFileName("/exchange/26000001.FAR")).GetFullPath(),
              wxFileName(wxGetCwd(), "26000001.FAR").GetFullPath());
}

TEST(OverhaulResultsFile, FreshWriteHasExactBytes)
{
    TempDir work, exchange;
    WorkingDirectory cwd(work.Path());
    {
        ResultsWriter writer(Destination(exchange));
        EXPECT_EQ(writer.Temporary().GetFullPath(), work.File("26000001.FAR"));
        ASSERT_TRUE(writer.Create());
        EXPECT_TRUE(wxFileExists(work.File("26000001.FAR")));
        EXPECT_EQ(ReadBytes(work.File("26000001.FAR")), "");
        Fill(writer);
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(writer.Buffer().GetLineCount(), 0u);
        EXPECT_EQ(ReadBytes(work.File("26000001.FAR")), kWritten);
        ASSERT_TRUE(writer.Move());
    }
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
    EXPECT_FALSE(wxFileExists(work.File("26000001.FAR")));
}

// The last guard: whatever let a control character into a value, the results file is not
// written with it, so it always has exactly the lines it was given, each ended by CR LF.
TEST(OverhaulResultsFile, AValueWithAControlCharacterIsNeverWritten)
{
    const struct {
        wxString line;
        const char* key;
    } cases[] = {
        {"Marca=PEER OPTICS\r\nEsito=R", "Marca"},
        {"Operatore=ROSSI MARIO\nEsito=R", "Operatore"},
        {"Operatore=ROSSI\rMARIO", "Operatore"},
        {"Note=a\tb", "Note"},
        {wxString("NumSerie=SN", 11) + wxUniChar(0) + "1", "NumSerie"},
        {"Tipo=SIM" + wxString(wxUniChar(0x85)), "Tipo"},
        {"[ProvaFari]\n", "[ProvaFari]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TempDir work, exchange;
        WorkingDirectory cwd(work.Path());
        ASSERT_TRUE(WriteBytes(exchange.File("26000001.FAR"), "old results\r\n"));
        ResultsWriter writer(Destination(exchange));
        ASSERT_TRUE(writer.Create());
        Fill(writer);
        writer.Buffer().AddLine(c.line);
        writer.Buffer().AddLine("Esito=I");
        EXPECT_EQ(overhaul::KeyWithControlCharacter(writer.Buffer()), c.key);
        EXPECT_FALSE(writer.Write());
        EXPECT_EQ(writer.Buffer().GetLineCount(), 0u);
        EXPECT_EQ(ReadBytes(work.File("26000001.FAR")), "") << "nothing written";
        EXPECT_FALSE(writer.Move());
        writer.Discard();
        EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), "old results\r\n");
        EXPECT_FALSE(wxFileExists(work.File("26000001.FAR")));
    }

    wxTextFile clean;
    clean.AddLine("[ProvaFari]");
    clean.AddLine(wxString::FromUTF8("Operatore=Nicol\xC3\xB2 \xE2\x82\xAC"));
    clean.AddLine("");
    EXPECT_EQ(overhaul::KeyWithControlCharacter(clean), "");
}

TEST(OverhaulResultsFile, ReplacesAnExistingResultsFile)
{
    TempDir work, exchange;
    WorkingDirectory cwd(work.Path());
    ASSERT_TRUE(WriteBytes(exchange.File("26000001.FAR"), "old results\r\n"));
    ResultsWriter writer(Destination(exchange));
    ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
    ASSERT_TRUE(writer.Move());
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
}

TEST(OverhaulResultsFile, StaleTemporaryIsDeletedFirst)
{
    TempDir work, exchange;
    WorkingDirectory cwd(work.Path());
    ASSERT_TRUE(WriteBytes(work.File("26000001.FAR"), "left by an earlier run"));
    ResultsWriter writer(Destination(exchange));
    ASSERT_TRUE(writer.Create());
    EXPECT_EQ(ReadBytes(work.File("26000001.FAR")), "");
    Fill(writer);
    ASSERT_TRUE(writer.Write());
    ASSERT_TRUE(writer.Move());
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
}

TEST(OverhaulResultsFile, UnwritableWorkingDirectory)
{
    TempDir exchange;
    UnwritableFolder locked;
    WorkingDirectory cwd(locked.Path());
    ResultsWriter writer(Destination(exchange));
    EXPECT_FALSE(writer.Create());
    EXPECT_FALSE(writer.Write());
    EXPECT_FALSE(writer.Move());
    EXPECT_FALSE(wxFileExists(exchange.File("26000001.FAR")));
}

TEST(OverhaulResultsFile, UnwritableDestinationLeavesNoTemporary)
{
    TempDir work;
    UnwritableFolder locked;
    WorkingDirectory cwd(work.Path());
    {
        ResultsWriter writer(wxFileName(locked.Path(), "26000001.FAR"));
        ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
        EXPECT_FALSE(writer.Move());
        EXPECT_TRUE(wxFileExists(work.File("26000001.FAR")));
    }
    EXPECT_FALSE(wxFileExists(work.File("26000001.FAR")));
    EXPECT_FALSE(wxFileExists(wxFileName(locked.Path(), "26000001.FAR").GetFullPath()));
}

TEST(OverhaulResultsFile, DiscardRemovesOnlyItsOwnTemporary)
{
    TempDir work, exchange;
    WorkingDirectory cwd(work.Path());
    ResultsWriter writer(Destination(exchange));
    writer.Discard();  // nothing created yet: nothing to delete
    ASSERT_TRUE(WriteBytes(work.File("26000001.FAR"), "stale"));
    writer.Discard();
    EXPECT_TRUE(wxFileExists(work.File("26000001.FAR")));

    ASSERT_TRUE(writer.Create());
    Fill(writer);
    writer.Discard();
    EXPECT_EQ(writer.Buffer().GetLineCount(), 0u);
    EXPECT_FALSE(wxFileExists(work.File("26000001.FAR")));
    EXPECT_FALSE(wxFileExists(exchange.File("26000001.FAR")));
}

// The working directory is the exchange folder: the temporary file takes a name of its own
// there, and the new results replace the old in one rename.
TEST(OverhaulResultsFile, WorkingDirectoryIsTheDestinationFolder)
{
    TempDir exchange;
    ASSERT_TRUE(WriteBytes(exchange.File("26000001.FAR"), "old results\r\n"));
    WorkingDirectory cwd(exchange.Path());
    {
        ResultsWriter writer(Destination(exchange));
        EXPECT_EQ(writer.Temporary().GetFullPath(), exchange.File("26000001.FAR.tmp"));
        ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
        EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), "old results\r\n");
        ASSERT_TRUE(writer.Move());
        writer.Discard();
        EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
        EXPECT_FALSE(wxFileExists(exchange.File("26000001.FAR.tmp")));
    }
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
}

TEST(OverhaulResultsFile, WorkingDirectoryReachedThroughALink)
{
    TempDir exchange, links;
    const wxString link = links.File("exchange");
    ASSERT_EQ(symlink(exchange.Path().fn_str(), link.fn_str()), 0);
    WorkingDirectory cwd(link);
    {
        // The destination named through the link, the working directory through the real path.
        ResultsWriter writer(wxFileName(link, "26000001.FAR"));
        ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
        ASSERT_TRUE(writer.Move());
    }
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
}

TEST(OverhaulResultsFile, MoveAcrossFileSystems)
{
    TempDir exchange;
    if (!wxDirExists("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    const std::string pattern = "/dev/shm/tavo-work-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const wxString work(name.data());
    struct stat a {}, b {};
    stat(work.fn_str(), &a);
    stat(exchange.Path().fn_str(), &b);
    if (a.st_dev == b.st_dev) {
        wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
    }
    const mode_t oldMask = umask(022);
    {
        WorkingDirectory cwd(work);
        ASSERT_TRUE(WriteBytes(exchange.File("26000001.FAR"), "old results\r\n"));
        ResultsWriter writer(Destination(exchange));
        ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
        ASSERT_TRUE(writer.Move());
        EXPECT_FALSE(wxFileExists(wxFileName(work, "26000001.FAR").GetFullPath()));
    }
    umask(oldMask);
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
    struct stat written {};
    ASSERT_EQ(stat(exchange.File("26000001.FAR").fn_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0644u);  // not the private mode of a temporary name
    wxArrayString left;
    wxDir::GetAllFiles(exchange.Path(), &left);
    EXPECT_EQ(left.size(), 1u);  // no copy left beside it
    wxFileName::Rmdir(work, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
