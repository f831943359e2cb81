#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/fswatcher.h>

#include "platform/folderpoll.h"
#include "tests/app/acc_fixture.h"
#include "support/box_expect.h"
#include "tests/app/main_window.h"

using namespace app_testing;
using testing_support::WriteBytes;

namespace {

// The folder a test puts on a share: statfs reports the share's type for it, and counts the
// questions about it. Every other path is answered by the C library as it is.
struct StatfsShare {
    std::mutex mutex;
    bool active = false;
    dev_t device = 0;
    ino_t inode = 0;
    uint32_t type = 0;
    int asked = 0;
};

StatfsShare& Share()
{
    static StatfsShare share;
    return share;
}

}  // namespace

// Every statfs of this process passes here on its way to the C library's. The build asks for
// 64-bit file offsets, so the C library's header turns a call of statfs into one of statfs64:
// that is the symbol the program's check links to. The toolkit may ask from threads of its own,
// hence the lock.
extern "C" int statfs64(const char* path, struct statfs64* buf) noexcept
{
    using Real = int (*)(const char*, struct statfs64*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statfs64"));
    const int result = real(path, buf);
    StatfsShare& share = Share();
    std::lock_guard<std::mutex> lock(share.mutex);
    struct stat st;
    if (result == 0 && share.active && stat(path, &st) == 0 && st.st_dev == share.device &&
        st.st_ino == share.inode) {
        buf->f_type = share.type;
        ++share.asked;
    }
    return result;
}

namespace {

// Puts a folder on a file system of the given type, as statfs reports it, while it lives.
class OnFileSystem {
public:
    OnFileSystem(const wxString& folder, uint32_t type)
    {
        struct stat st {};
        m_found = stat(folder.fn_str(), &st) == 0;
        StatfsShare& share = Share();
        std::lock_guard<std::mutex> lock(share.mutex);
        share.active = m_found;
        share.device = st.st_dev;
        share.inode = st.st_ino;
        share.type = type;
        share.asked = 0;
    }
    ~OnFileSystem()
    {
        std::lock_guard<std::mutex> lock(Share().mutex);
        Share().active = false;
    }
    OnFileSystem(const OnFileSystem&) = delete;
    OnFileSystem& operator=(const OnFileSystem&) = delete;

    bool Found() const { return m_found; }
    // How often statfs was asked about the folder.
    int Asked() const
    {
        std::lock_guard<std::mutex> lock(Share().mutex);
        return Share().asked;
    }

private:
    bool m_found = false;
};

wxString AccName(int n)
{
    return wxString::Format("%s%06d.ACC", YearPrefix(), n);
}

// A writer that keeps its file open until it closes it (or goes): what it wrote is in the file,
// but it has not said that it is done.
class OpenWriter {
public:
    OpenWriter(const wxString& path, const std::string& bytes, bool append = false)
        : m_fd(::open(path.fn_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                      0644))
    {
        Write(bytes);
    }
    ~OpenWriter() { Close(); }
    OpenWriter(const OpenWriter&) = delete;
    OpenWriter& operator=(const OpenWriter&) = delete;

    void Write(const std::string& bytes)
    {
        m_ok = m_ok && m_fd >= 0 &&
               ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void Close()
    {
        if (m_fd >= 0)
            m_ok = ::close(m_fd) == 0 && m_ok;
        m_fd = -1;
    }
    // Every byte written so far, and the file closed without an error if it was.
    bool Ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = true;
};

const wxString kPlateBox = "There are one or more duplicate plate numbers!";
const wxString kListingCaption = "Error listing acceptance files";

class Watching : public testing::Test {
protected:
    void SetUp() override
    {
        station.WriteIni(station.Far());
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "FIAT", "P1", "C1");
        main = station.Open();
        ASSERT_EQ(main->List()->GetItemCount(), 1);
        main->CreateWatcherIfNecessary();
        ASSERT_NE(main->Watcher(), nullptr);
        // Count what the watcher delivers, before the window's own handler runs.
        main->Bind(wxEVT_FSWATCHER, [this](wxFileSystemWatcherEvent& e) {
            ++events;
            e.Skip();
        });
    }

    Station station;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    std::unique_ptr<TestMain> main;
    int events = 0;
};

TEST_F(Watching, NewAndRemovedFilesChangeTheList)
{
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "LANCIA", "P2", "C2");
    ASSERT_TRUE(PumpUntil(loop, [&] { return main->List()->GetItemCount() == 2; }));
    EXPECT_NE(main->Files().Index(station.FarFile(AccName(2))), wxNOT_FOUND);

    ASSERT_TRUE(wxRemoveFile(station.FarFile(AccName(1))));
    ASSERT_TRUE(PumpUntil(loop, [&] { return main->List()->GetItemCount() == 1; }));
    EXPECT_EQ(main->Files()[0], station.FarFile(AccName(2)));
    EXPECT_EQ(main->Cell(0, 0), "LANCIA");
}

TEST_F(Watching, FilesMovedInOutOrRenamedChangeTheList)
{
    // Each step moves one file with rename(2), as station software that writes elsewhere does.
    struct Move {
        const char* what;
        wxString from, to;
        int rows;
        wxString first;  // the first row's file afterwards, when it matters
    };
    const wxString outside = station.Dir().File(AccName(2));
    WriteAcc(station.Dir(), AccName(2), "LANCIA", "P2", "C2");
    const Move moves[] = {
        {"moved in", outside, station.FarFile(AccName(2)), 2, wxString()},
        {"moved out", station.FarFile(AccName(1)), station.Dir().File(AccName(1)), 1,
         station.FarFile(AccName(2))},
        {"renamed inside to another pending name", station.FarFile(AccName(2)),
         station.FarFile(AccName(3)), 1, station.FarFile(AccName(3))},
        {"renamed inside away from a pending name", station.FarFile(AccName(3)),
         station.FarFile("parked.tmp"), 0, wxString()},
        {"renamed inside to a pending name", station.FarFile("parked.tmp"),
         station.FarFile(AccName(4)), 1, station.FarFile(AccName(4))},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        const int before = events;
        ASSERT_EQ(std::rename(move.from.fn_str(), move.to.fn_str()), 0);
        ASSERT_TRUE(PumpUntil(loop, [&] { return events > before; }));
        ASSERT_TRUE(PumpUntil(
            loop,
            [&] { return main->List()->GetItemCount() == move.rows && !main->ListingPending(); },
            3000));
        if (!move.first.empty()) {
            EXPECT_EQ(main->Files()[0], move.first);
        }
    }
}

TEST_F(Watching, AnyOtherFileAlsoRelistsAndDisablesExecute)
{
    main->Select(0);
    ASSERT_TRUE(main->Exec()->IsEnabled());
    WriteBytes(station.FarFile(YearPrefix() + "000001.FAR"), "[ProvaFari]\r\n");
    ASSERT_TRUE(PumpUntil(loop, [&] { return !main->Exec()->IsEnabled(); }));
    EXPECT_EQ(main->List()->GetItemCount(), 1);
    EXPECT_EQ(main->List()->GetSelectedItemCount(), 0);
}

TEST_F(Watching, OneWatcherHoweverManyLoopsStart)
{
    wxFileSystemWatcher* const first = main->Watcher();
    for (int i = 0; i < 3; ++i) {
        wxGUIEventLoop nested;  // as a modal dialog's loop would
        wxEventLoopActivator nestedActive(&nested);
        main->CreateWatcherIfNecessary();
    }
    EXPECT_EQ(main->Watcher(), first);

    WriteBytes(station.FarFile("note.txt"), "x");
    ASSERT_TRUE(PumpUntil(loop, [&] { return events > 0; }));
    PumpFor(loop, 400);
    EXPECT_EQ(events, 1) << "one creation, one event";
}

TEST_F(Watching, FileCreatedAndDeletedAtOnceLeavesTheListCurrent)
{
    for (int n = 10; n < 15; ++n) {
        const wxString path = station.FarFile(AccName(n));
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(n), "GONE", "X", "Y");
        wxRemoveFile(path);
    }
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "KEPT", "P2", "C2");
    // Until the watcher has been quiet for a while: each event costs a pause and a re-scan.
    int seen = -1;
    wxLongLong quietSince = wxGetLocalTimeMillis();
    ASSERT_TRUE(PumpUntil(
        loop,
        [&] {
            if (events != seen) {
                seen = events;
                quietSince = wxGetLocalTimeMillis();
            }
            return events > 0 && wxGetLocalTimeMillis() - quietSince > 600;
        },
        30000));
    ASSERT_EQ(main->List()->GetItemCount(), 2);
    EXPECT_NE(main->Files().Index(station.FarFile(AccName(2))), wxNOT_FOUND);
    EXPECT_NE(main->Files().Index(station.FarFile(AccName(1))), wxNOT_FOUND);
}

TEST_F(Watching, ABurstOfFilesIsOneListingWithOneBox)
{
    // A hundred files arrive at once, one of them with the first file's plate: one pause and one
    // listing serve them all, so the duplicate is told once, not once for each file.
    const int before = main->Listings();
    wxTEST_DIALOG(
        {
            for (int n = 2; n <= 101; ++n) {
                const std::string number = std::to_string(n);
                WriteAcc(station.Dir(), "DIR_FAR/" + AccName(n), "F" + number,
                         n == 60 ? "P1" : "P" + number, "C" + number);
            }
            ASSERT_TRUE(PumpUntil(loop, [&] {
                return main->List()->GetItemCount() == 101 && !main->ListingPending();
            }));
            PumpFor(loop, 500);  // an event served late would list (and tell) again
        },
        ExpectBox(kPlateBox, kListingCaption, kErrorBox));
    EXPECT_EQ(main->Listings() - before, 1);
    EXPECT_FALSE(main->ListingPending());

    // What a fresh start shows.
    std::unique_ptr<TestMain> fresh;
    wxTEST_DIALOG(fresh = station.Open(), ExpectBox(kPlateBox, kListingCaption, kErrorBox));
    ASSERT_EQ(main->Files(), fresh->Files());
    ASSERT_EQ(main->List()->GetItemCount(), fresh->List()->GetItemCount());
    for (long row = 0; row < fresh->List()->GetItemCount(); ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(main->Cell(row, column), fresh->Cell(row, column)) << "row " << row;
        EXPECT_EQ(main->Greyed(row), fresh->Greyed(row)) << "row " << row;
    }
    EXPECT_EQ(fresh->Greyed(main->Files().Index(station.FarFile(AccName(60)))), true);
}

TEST_F(Watching, AChangeWhileAListingsBoxIsUpIsListedAfterIt)
{
    // The station takes back a file that duplicates the first one's plate and drops in another
    // while the operator still has the duplicate box open. A real box runs a loop of its own, so
    // the watcher's events arrive under it; the listing they call for comes once the box is gone.
    const wxString duplicate = station.FarFile(AccName(2));
    const wxString arrived = station.FarFile(AccName(3));
    const auto meanwhile = [&] {
        const int listings = main->Listings();
        const int before = events;
        ASSERT_TRUE(wxRemoveFile(duplicate));
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(3), "LANCIA", "P3", "C3");
        ASSERT_TRUE(PumpUntil(loop, [&] { return events > before; }))
            << "the watcher reports the change while the box is up";
        PumpFor(loop, 300);
        EXPECT_EQ(main->Listings(), listings) << "no listing inside the box's loop";
    };
    wxTEST_DIALOG(
        {
            WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "FORD", "P1", "C2");
            ASSERT_TRUE(PumpUntil(loop, [&] {
                return main->Files().Index(arrived) != wxNOT_FOUND && !main->ListingPending();
            })) << "the change made under the box is listed after it";
        },
        ExpectBox(kPlateBox, kListingCaption, kErrorBox).Meanwhile(meanwhile));
    EXPECT_EQ(main->Files().Index(duplicate), wxNOT_FOUND);
    ASSERT_EQ(main->List()->GetItemCount(), 2);
    EXPECT_EQ(main->Cell(main->Files().Index(arrived), 0), "LANCIA");

    // The watcher goes on serving later changes.
    EXPECT_NO_DIALOG({
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(4), "FIAT", "P4", "C4");
        EXPECT_TRUE(PumpUntil(loop, [&] {
            return main->Files().Index(station.FarFile(AccName(4))) != wxNOT_FOUND &&
                   !main->ListingPending();
        })) << "a change after that is listed too";
    });
    EXPECT_EQ(main->List()->GetItemCount(), 3);
}

TEST_F(Watching, AListingIsReadWhileFilesKeepArriving)
{
    // The station drops files a few tens of milliseconds apart, for longer than the pause before
    // a listing: the list is read while they still come, not only once they stop. The stream
    // ends once the list shows its first file, or after well over a second of files.
    const int kMostFiles = 100;
    const wxString first = station.FarFile(AccName(2));
    const int listings = main->Listings();
    int written = 0;
    bool readDuringStream = false;
    while (!readDuringStream && written < kMostFiles) {
        const std::string number = std::to_string(written + 2);
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(written + 2), "F" + number, "P" + number,
                 "C" + number);
        ++written;
        PumpFor(loop, 25);
        readDuringStream = main->Files().Index(first) != wxNOT_FOUND;
    }
    EXPECT_TRUE(readDuringStream) << "the list was not read while " << written
                                  << " files arrived one after another";
    EXPECT_GT(main->Listings(), listings);
    // Once the stream is over, the list holds all of it.
    EXPECT_TRUE(PumpUntil(loop, [&] {
        return main->List()->GetItemCount() == 1 + written && !main->ListingPending();
    }));
}

// A writer that rewrites a file in place, or writes it in parts, raises no creation, deletion or
// move; once it closes the file the list shows what the file holds, and the duplicate check sees
// it, as a fresh start would.
TEST(WrittenFiles, ListedOnceTheWriterClosesThem)
{
    enum class How { InPlace, InPartsHeldOpen, InPartsReopened };
    const struct {
        const char* what;
        How how;
        int file;  // 2 is listed already; 3 is new
        const char *fabbrica, *targa, *telaio;
        bool duplicate;  // of file 1's plate: both rows grey and a box
    } cases[] = {
        {"rewritten in place with a new manufacturer", How::InPlace, 2, "ALFA ROMEO", "P2", "C2",
         false},
        {"rewritten in place with another row's plate", How::InPlace, 2, "LANCIA", "P1", "C2",
         true},
        {"written in two parts 300 ms apart, held open", How::InPartsHeldOpen, 3, "FORD", "P3",
         "C3", false},
        {"written in two parts 300 ms apart, reopened for the second", How::InPartsReopened, 3,
         "FORD", "P1", "C3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station station;
        station.WriteIni(station.Far());
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "FIAT", "P1", "C1");
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "LANCIA", "P2", "C2");
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        const std::unique_ptr<TestMain> main = station.Open();
        ASSERT_EQ(main->List()->GetItemCount(), 2);
        main->CreateWatcherIfNecessary();
        const wxString path = station.FarFile(AccName(c.file));
        const auto rowOf = [&](const wxString& file) { return main->Files().Index(file); };
        main->Select(rowOf(station.FarFile(AccName(2))));
        ASSERT_TRUE(main->Exec()->IsEnabled());

        const std::string text = AccText(c.fabbrica, c.targa, c.telaio);
        const auto shows = [&] {
            const int row = rowOf(path);
            return row != wxNOT_FOUND && main->Cell(row, 0) == c.fabbrica &&
                   main->Cell(row, 1) == c.targa && main->Cell(row, 2) == c.telaio &&
                   !main->ListingPending();
        };
        const auto write = [&] {
            if (c.how == How::InPlace) {
                OpenWriter writer(path, text);
                ASSERT_TRUE(writer.Ok());
            } else {
                // The first part holds no vehicle data yet; it is listed as an empty row before
                // the second part comes.
                const size_t split = text.find("[DatiLibrettoVeicolo]");
                const wxLongLong started = wxGetLocalTimeMillis();
                const int listings = main->Listings();
                OpenWriter writer(path, text.substr(0, split));
                ASSERT_TRUE(writer.Ok());
                if (c.how == How::InPartsReopened)
                    writer.Close();
                ASSERT_TRUE(PumpUntil(
                    loop, [&] { return main->Listings() > listings && !main->ListingPending(); }));
                ASSERT_NE(rowOf(path), wxNOT_FOUND);
                EXPECT_EQ(main->Cell(rowOf(path), 1), "");
                const long waited = (wxGetLocalTimeMillis() - started).ToLong();
                if (waited < 300)
                    PumpFor(loop, 300 - waited);
                if (c.how == How::InPartsReopened) {
                    OpenWriter second(path, text.substr(split), true);
                    ASSERT_TRUE(second.Ok());
                } else {
                    writer.Write(text.substr(split));
                    writer.Close();
                    ASSERT_TRUE(writer.Ok());
                }
            }
            ASSERT_TRUE(PumpUntil(loop, shows, 5000)) << "the list does not show what was written";
        };
        if (c.duplicate) {
            wxTEST_DIALOG(write(), ExpectBox(kPlateBox, kListingCaption, kErrorBox));
        } else {
            EXPECT_NO_DIALOG(write());
        }

        EXPECT_EQ(main->List()->GetItemCount(), c.file == 3 ? 3 : 2);
        EXPECT_FALSE(main->Exec()->IsEnabled()) << "a listing leaves no row selected";
        for (const wxString& file : {path, station.FarFile(AccName(1))}) {
            const int row = rowOf(file);
            ASSERT_NE(row, wxNOT_FOUND);
            EXPECT_EQ(main->Greyed(row), c.duplicate) << file;
            main->Select(row);
            EXPECT_EQ(main->Exec()->IsEnabled(), !c.duplicate) << file;
            main->Deselect(row);
        }
    }
}

// Other machines' writes into a folder on a share raise no inotify event: there the listing is
// compared as well. A file this machine writes and keeps open raises no event that re-lists (it
// has not been closed yet), so such a change shows the comparison at work.
class ListingComparison : public testing::Test {
protected:
    void SetUp() override
    {
        station.WriteIni(station.Far());
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "FIAT", "P1", "C1");
    }
    void TearDown() override { platform::SetRemoteFileSystemCheck(nullptr); }

    // The main window watching DIR_FAR as if it lay on a share (remote) or not.
    void Open(bool remote, int intervalMs)
    {
        platform::SetRemoteFileSystemCheck([this, remote](const wxString& folder) {
            checked.push_back(folder);
            return remote;
        });
        main = station.Open();
        ASSERT_EQ(main->Cell(0, 1), "P1");
        main->SetListingPollInterval(intervalMs);
        main->CreateWatcherIfNecessary();
    }

    // The first file rewritten with a new plate by a writer that keeps it open.
    std::unique_ptr<OpenWriter> RewriteFirstPlate()
    {
        auto writer = std::make_unique<OpenWriter>(station.FarFile(AccName(1)),
                                                   AccText("FIAT", "P1-NEW", "C1"));
        EXPECT_TRUE(writer->Ok());
        return writer;
    }

    Station station;
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    std::unique_ptr<TestMain> main;
    std::vector<wxString> checked;
};

TEST_F(ListingComparison, OnAShareAChangedListingRelists)
{
    Open(true, 50);
    ASSERT_EQ(checked.size(), 1u) << "the folder is examined once, when the watcher is made";
    EXPECT_EQ(checked[0], wxFileName::DirName(station.Far()).GetFullPath());
    EXPECT_TRUE(main->ComparesListing());
    main->Select(0);
    ASSERT_TRUE(main->Exec()->IsEnabled());

    const auto writer = RewriteFirstPlate();
    ASSERT_TRUE(PumpUntil(
        loop, [&] { return main->Cell(0, 1) == "P1-NEW"; }, 5000));
    EXPECT_FALSE(main->Exec()->IsEnabled()) << "re-listed as an event does";
    writer->Close();

    // A file another machine moves in, and one it removes.
    const wxString outside = station.Dir().File(AccName(2));
    WriteAcc(station.Dir(), AccName(2), "LANCIA", "P2", "C2");
    ASSERT_EQ(std::rename(outside.fn_str(), station.FarFile(AccName(2)).fn_str()), 0);
    ASSERT_TRUE(PumpUntil(
        loop, [&] { return main->List()->GetItemCount() == 2; }, 5000));
    ASSERT_TRUE(wxRemoveFile(station.FarFile(AccName(1))));
    ASSERT_TRUE(PumpUntil(
        loop, [&] { return main->List()->GetItemCount() == 1; }, 5000));
    EXPECT_EQ(main->Cell(0, 0), "LANCIA");
}

TEST_F(ListingComparison, OnALocalFileSystemNothingIsCompared)
{
    Open(false, 50);
    EXPECT_FALSE(main->ComparesListing());
    const auto writer = RewriteFirstPlate();
    PumpFor(loop, 500);  // ten intervals
    EXPECT_EQ(main->Cell(0, 1), "P1");
    // Here the writer closing the file is what tells.
    writer->Close();
    EXPECT_TRUE(PumpUntil(
        loop, [&] { return main->Cell(0, 1) == "P1-NEW"; }, 5000));
}

TEST_F(ListingComparison, AChangeTheWatcherReportedIsNotListedAgain)
{
    // Each listing reports a duplicate plate with a box: two listings would show two. The timer
    // never fires here; the comparison is made by hand once the event has been handled.
    Open(true, 3600 * 1000);
    ASSERT_TRUE(main->ComparesListing());
    int events = 0;
    main->Bind(wxEVT_FSWATCHER, [&events](wxFileSystemWatcherEvent& e) {
        ++events;
        e.Skip();
    });
    wxTEST_DIALOG(
        {
            WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "LANCIA", "P1", "C2");
            ASSERT_TRUE(PumpUntil(
                loop, [&] { return events > 0; }, 5000))
                << "the watcher reports the new file";
            ASSERT_TRUE(PumpUntil(loop, [&] {
                return main->List()->GetItemCount() == 2 && !main->ListingPending();
            })) << "the event re-listed";
            main->PollListing();
            PumpFor(loop, 300);
        },
        ExpectBox("There are one or more duplicate plate numbers!",
                  "Error listing acceptance files", kErrorBox));
    // A change after that listing is compared as usual.
    const auto writer = RewriteFirstPlate();
    main->PollListing();
    const wxString first = station.FarFile(AccName(1));
    EXPECT_TRUE(PumpUntil(
        loop,
        [&] {
            const int row = main->Files().Index(first);
            return row != wxNOT_FOUND && main->Cell(row, 1) == "P1-NEW";
        },
        5000));
}

// Where the exchange folder lies is read from statfs itself: on a network or FUSE file system
// the main window compares listings, and an .ACC rewritten in place by a writer that has not
// closed it yet (which raises no event that re-lists) shows up in the list.
TEST(ShareRecognised, ListingComparedOnNetworkAndFuseFileSystems)
{
    const struct {
        const char* name;
        uint32_t type;
        bool compared;
    } systems[] = {
        {"NFS", 0x6969, true},      {"SMB", 0x517B, true},      {"CIFS", 0xFF534D42, true},
        {"SMB2", 0xFE534D42, true}, {"FUSE", 0x65735546, true}, {"ext4", 0xEF53, false},
    };
    for (const auto& fs : systems) {
        SCOPED_TRACE(fs.name);
        Station station;
        station.WriteIni(station.Far());
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "FIAT", "P1", "C1");
        OnFileSystem mounted(station.Far(), fs.type);
        ASSERT_TRUE(mounted.Found());
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        const std::unique_ptr<TestMain> main = station.Open();
        ASSERT_EQ(main->Cell(0, 0), "FIAT");
        main->SetListingPollInterval(50);
        main->CreateWatcherIfNecessary();
        EXPECT_GT(mounted.Asked(), 0) << "the folder's file system is asked of statfs";
        EXPECT_EQ(fs.compared, main->ComparesListing());

        // Written and not yet closed: only a comparison sees it.
        OpenWriter writer(station.FarFile(AccName(1)), AccText("ALFA ROMEO", "P1", "C1"));
        ASSERT_TRUE(writer.Ok());
        if (fs.compared) {
            EXPECT_TRUE(PumpUntil(
                loop, [&] { return main->Cell(0, 0) == "ALFA ROMEO"; }, 5000));
        } else {
            PumpFor(loop, 500);  // ten intervals
            EXPECT_EQ(main->Cell(0, 0), "FIAT");
        }
    }
}

}  // namespace
