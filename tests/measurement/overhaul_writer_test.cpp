// Writing the results file through the temporary file in the working directory.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "measurement/overhaul.h"
#include "support/test_support.h"

// Every fsync of this process, seen on its way to the C library's: what was flushed (the path of
// the descriptor, and the file's bytes at that moment when it is a file) and what the watched
// results file held then.
struct Sync {
    std::string path;
    std::string bytes;
    std::string destination;  // "<none>" while there is no results file
};
static std::vector<Sync>* g_syncs = nullptr;
static std::string g_watched;

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (g_syncs) {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        Sync sync;
        sync.path.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            sync.bytes = testing_support::ReadBytes(wxString::FromUTF8(sync.path));
        sync.destination = wxFileExists(wxString::FromUTF8(g_watched))
                               ? testing_support::ReadBytes(wxString::FromUTF8(g_watched))
                               : "<none>";
        g_syncs->push_back(sync);
    }
    return real(fd);
}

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

// Once the writer says the results file is in place, a power cut cannot take it back: the new
// bytes are on the disk before the rename (or the copy's rename), and the folder's entry after
// it, before Move returns. Otherwise ext4 can leave an empty results file, and the acceptance
// file is deleted on that success.
class FlushedRecord {
public:
    explicit FlushedRecord(const wxString& destination)
    {
        g_watched = destination.ToStdString();
        g_syncs = &syncs;
    }
    ~FlushedRecord() { g_syncs = nullptr; }
    std::vector<Sync> syncs;
};

std::string RealPath(const wxString& path)
{
    char resolved[PATH_MAX];
    return realpath(path.fn_str(), resolved) ? std::string(resolved) : path.ToStdString();
}

TEST(OverhaulResultsFile, FlushedToTheDiskBeforeItIsPlacedAndSaidToBe)
{
    struct Case {
        const char* what;
        bool workInExchange;  // the temporary file beside the results file
        bool otherFileSystem;  // the temporary file on another file system: copied over
    };
    for (const Case& c : {Case{"rename from the working directory", false, false},
                          Case{"rename inside the exchange folder", true, false},
                          Case{"copy from another file system", false, true}}) {
        SCOPED_TRACE(c.what);
        TempDir exchange, work;
        wxString workPath = c.workInExchange ? exchange.Path() : work.Path();
        std::string shm;
        if (c.otherFileSystem) {
            char pattern[] = "/dev/shm/tavo-sync-XXXXXX";
            struct stat a {}, b {};
            if (!wxDirExists("/dev/shm") || !mkdtemp(pattern))
                continue;
            shm = pattern;
            if (stat(pattern, &a) != 0 || stat(exchange.Path().fn_str(), &b) != 0 ||
                a.st_dev == b.st_dev) {
                wxFileName::Rmdir(shm, wxPATH_RMDIR_RECURSIVE);
                continue;  // no second file system here
            }
            workPath = shm;
        }
        const wxString results = exchange.File("26000001.FAR");
        ASSERT_TRUE(WriteBytes(results, "old results\r\n"));
        WorkingDirectory cwd(workPath);
        ResultsWriter writer(Destination(exchange));
        FlushedRecord record(results);

        ASSERT_TRUE(writer.Create());
        Fill(writer);
        ASSERT_TRUE(writer.Write());
        ASSERT_EQ(1u, record.syncs.size()) << "the temporary file is flushed once written";
        EXPECT_EQ(RealPath(writer.Temporary().GetFullPath()), record.syncs[0].path);
        EXPECT_EQ(kWritten, record.syncs[0].bytes);
        EXPECT_EQ("old results\r\n", record.syncs[0].destination);

        ASSERT_TRUE(writer.Move());
        const std::vector<Sync>& moved = record.syncs;
        ASSERT_EQ(c.otherFileSystem ? 3u : 2u, moved.size());
        if (c.otherFileSystem) {
            // The copy beside the results file, complete, while the old one still stands.
            EXPECT_EQ(0u, moved[1].path.rfind(RealPath(exchange.Path()) + "/", 0)) << moved[1].path;
            EXPECT_NE(RealPath(results), moved[1].path);
            EXPECT_EQ(kWritten, moved[1].bytes);
            EXPECT_EQ("old results\r\n", moved[1].destination);
        }
        // Then the folder, with the new results file in it.
        EXPECT_EQ(RealPath(exchange.Path()), moved.back().path);
        EXPECT_EQ(kWritten, moved.back().destination);
        if (!shm.empty())
            wxFileName::Rmdir(shm, wxPATH_RMDIR_RECURSIVE);
    }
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
