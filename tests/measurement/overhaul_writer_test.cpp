// Writing the results file through the temporary file in the working directory.
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "measurement/overhaul.h"
#include "support/folder_faults.h"
#include "support/fsync_spy.h"
#include "support/test_support.h"

namespace {

using overhaul::ResultsWriter;
using testing_support::FilesIn;
using testing_support::Flush;
using testing_support::FolderFault;
using testing_support::FolderState;
using testing_support::FsyncSpy;
using testing_support::ReadBytes;
using testing_support::RealPath;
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

// A folder this user may not write in, whoever the user is (root passes a folder's mode).
class UnwritableFolder {
public:
    const wxString& Path() const { return m_dir.Path(); }

private:
    TempDir m_dir;
    FolderFault m_fault{m_dir.Path(), FolderState::Unwritable};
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

// Where the temporary file is written: a working directory beside the exchange folder, the
// exchange folder itself (the temporary file takes a name of its own there; both are renamed
// into place), or a working directory on another file system (the results file is copied over).
enum class Placement { WorkingDirectory, ExchangeFolder, OtherFileSystem };

const char* PlacementName(Placement p)
{
    switch (p) {
    case Placement::WorkingDirectory:
        return "WorkingDirectory";
    case Placement::ExchangeFolder:
        return "ExchangeFolder";
    default:
        return "OtherFileSystem";
    }
}
void PrintTo(Placement p, std::ostream* os)
{
    *os << PlacementName(p);
}

class DurableWrite : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override
    {
        wxString workPath = work.Path();
        if (GetParam() == Placement::ExchangeFolder)
            workPath = exchange.Path();
        if (Copied()) {
            workPath = other.Path();
            apart = std::make_unique<FolderFault>(workPath, FolderState::OtherFileSystem);
        }
        cwd = std::make_unique<WorkingDirectory>(workPath);
        m_workPath = workPath;
    }

    bool Copied() const { return GetParam() == Placement::OtherFileSystem; }
    wxString Results() const { return exchange.File("26000001.FAR"); }
    const wxString& WorkPath() const { return m_workPath; }

    TempDir exchange, work, other;
    std::unique_ptr<FolderFault> apart;  // makes `other` a file system of its own
    std::unique_ptr<WorkingDirectory> cwd;

private:
    wxString m_workPath;
};

// Once the writer says the results file is in place, a power cut cannot take it back: the new
// bytes are on the disk before the rename (or the copy's rename), and the folder's entry after
// it, before Move returns. Otherwise ext4 can leave an empty results file, and the acceptance
// file is deleted on that success.
TEST_P(DurableWrite, FlushedToTheDiskBeforeItIsPlacedAndSaidToBe)
{
    ASSERT_TRUE(WriteBytes(Results(), "old results\r\n"));
    ResultsWriter writer(Destination(exchange));
    FsyncSpy spy(Results());

    ASSERT_TRUE(writer.Create());
    Fill(writer);
    ASSERT_TRUE(writer.Write());
    const std::vector<Flush> written = spy.Flushes();
    ASSERT_EQ(1u, written.size()) << "the temporary file is flushed once written";
    EXPECT_EQ(RealPath(writer.Temporary().GetFullPath()), written[0].path);
    EXPECT_EQ(kWritten, written[0].bytes);
    EXPECT_EQ("old results\r\n", written[0].watched);

    ASSERT_TRUE(writer.Move());
    const std::vector<Flush> moved = spy.Flushes();
    ASSERT_EQ(Copied() ? 3u : 2u, moved.size());
    if (Copied()) {
        // The copy beside the results file, complete, while the old one still stands.
        EXPECT_EQ(0u, moved[1].path.rfind(RealPath(exchange.Path()) + "/", 0)) << moved[1].path;
        EXPECT_NE(RealPath(Results()), moved[1].path);
        EXPECT_EQ(kWritten, moved[1].bytes);
        EXPECT_EQ("old results\r\n", moved[1].watched);
    }
    // Then the folder, with the new results file in it.
    EXPECT_EQ(RealPath(exchange.Path()), moved.back().path);
    EXPECT_TRUE(moved.back().folder);
    EXPECT_EQ(kWritten, moved.back().watched);
}

// A flush the disk fails is no success: the writer says so, and neither the results file nor a
// temporary file or a partial copy stays, here or in the working directory. A folder that
// cannot be flushed at all (EINVAL) has nothing more to wait for.
TEST_P(DurableWrite, AFailedFlushIsNeverSuccess)
{
    enum Fails { AtWrite, AtMove, Never };
    struct Case {
        const char* what;
        bool folder;  // the flush of the exchange folder, else of a file
        bool copy;    // the file is the copy beside the results file, else the temporary
        int error;
        Fails fails;
    };
    const Case cases[] = {
        {"the temporary file's flush fails", false, false, EIO, AtWrite},
        {"the copy's flush fails", false, true, EIO, AtMove},
        {"the exchange folder's flush fails", true, false, EIO, AtMove},
        {"the exchange folder cannot be flushed", true, false, EINVAL, Never},
    };
    for (const Case& c : cases) {
        if (c.copy && !Copied())
            continue;  // only a copy has a flush of its own
        SCOPED_TRACE(c.what);
        const std::string folder = RealPath(exchange.Path());
        {
            ResultsWriter writer(Destination(exchange));
            const std::string temporary =
                RealPath(WorkPath()) + "/" + writer.Temporary().GetFullName().utf8_string();
            FsyncSpy spy;
            spy.FailWhen([&](const Flush& f) {
                const bool hit = c.folder ? f.folder && f.path == folder
                                 : c.copy ? !f.folder && f.path.rfind(folder + "/", 0) == 0
                                          : !f.folder && f.path == temporary;
                return hit ? c.error : 0;
            });
            ASSERT_TRUE(writer.Create());
            Fill(writer);
            EXPECT_EQ(c.fails != AtWrite, writer.Write());
            EXPECT_EQ(c.fails == Never, writer.Move());
            size_t failed = 0;
            for (const Flush& f : spy.Flushes())
                failed += f.error == c.error;
            EXPECT_EQ(1u, failed) << "the flush meant to fail was made once";
        }
        if (c.fails == Never) {
            EXPECT_EQ(kWritten, ReadBytes(Results()));
            EXPECT_TRUE(wxRemoveFile(Results()));
        }
        // Whatever a case leaves is its own fault: the next one starts with empty folders.
        for (const wxString& folder : {exchange.Path(), WorkPath()}) {
            for (const wxString& name : FilesIn(folder)) {
                ADD_FAILURE() << name << " stays in " << folder;
                wxRemoveFile(folder + "/" + name);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OverhaulResultsFile, DurableWrite,
                         ::testing::Values(Placement::WorkingDirectory, Placement::ExchangeFolder,
                                           Placement::OtherFileSystem),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             return PlacementName(info.param);
                         });

TEST(OverhaulResultsFile, MoveAcrossFileSystems)
{
    TempDir exchange, work;
    const FolderFault apart(work.Path(), FolderState::OtherFileSystem);
    const mode_t oldMask = umask(022);
    {
        WorkingDirectory cwd(work.Path());
        ASSERT_TRUE(WriteBytes(exchange.File("26000001.FAR"), "old results\r\n"));
        ResultsWriter writer(Destination(exchange));
        ASSERT_NO_FATAL_FAILURE(CreateAndWrite(writer));
        ASSERT_TRUE(writer.Move());
        EXPECT_FALSE(wxFileExists(wxFileName(work.Path(), "26000001.FAR").GetFullPath()));
    }
    umask(oldMask);
    EXPECT_EQ(ReadBytes(exchange.File("26000001.FAR")), kWritten);
    struct stat written {};
    ASSERT_EQ(stat(exchange.File("26000001.FAR").fn_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0644u);  // not the private mode of a temporary name
    // No copy left beside it.
    EXPECT_EQ("26000001.FAR", wxJoin(FilesIn(exchange.Path()), ' ').utf8_string());
}

}  // namespace
