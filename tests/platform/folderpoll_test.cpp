// The listing comparison that stands in for inotify on network and FUSE mounts, and the
// file-system check that decides where it runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <wx/filefn.h>

#include "platform/folderpoll.h"
#include "support/test_support.h"

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Moves the file's modification time to a fixed instant, whatever the clock's granularity; false
// unless the file system kept it to the nanosecond.
bool SetModified(const wxString& path, time_t seconds, long nanoseconds = 0)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // instant.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    struct stat st;
    // The time is read back because a file system may accept the call and still round the value,
    // which would spoil the 250 nanosecond steps below.
    return utimensat(AT_FDCWD, path.fn_str(), times, 0) == 0 && stat(path.fn_str(), &st) == 0 &&
           st.st_mtim.tv_sec == seconds && st.st_mtim.tv_nsec == nanoseconds;
}

}  // namespace

TEST(FolderPoll, EveryChangeOfNameSizeOrTimeIsSeenOnce)
{
    TempDir dir;
    const wxString folder = dir.File("far");
    ASSERT_TRUE(wxMkdir(folder));
    const wxString a = folder + "/26000001.ACC";
    const wxString b = folder + "/26000002.ACC";
    ASSERT_TRUE(WriteBytes(a, "Targa=AB123CD\r\n"));
    // The time is fixed before the poll is built, so the listing it starts from already holds
    // 1700000000.
    ASSERT_TRUE(SetModified(a, 1700000000));
    platform::FolderPoll poll(folder);

    // The steps share one folder and one poll, and build on what the earlier ones left. The
    // nanosecond step leaves a at 1700000000 s plus 250 ns; the next rewrites it with the same 15
    // bytes and time, so nothing is seen. "Targa=AB1CD" with its line end has 13 bytes, so the
    // size alone gives that change away.
    const struct {
        const char* what;
        std::function<bool()> change;
        bool changed;
    } steps[] = {
        {"nothing happened", [] { return true; }, false},
        {"a file written", [&] { return WriteBytes(b, "x"); }, true},
        {"a file grown", [&] { return WriteBytes(b, "xy"); }, true},
        {"same size, content rewritten with a later time",
         [&] { return WriteBytes(a, "Targa=ZZ999ZZ\r\n") && SetModified(a, 1700000100); }, true},
        {"only the time moved back", [&] { return SetModified(a, 1700000000); }, true},
        {"only the nanoseconds of the time moved", [&] { return SetModified(a, 1700000000, 250); },
         true},
        {"same size and time again",
         [&] { return WriteBytes(a, "Targa=AB123CD\r\n") && SetModified(a, 1700000000, 250); },
         false},
        {"another length, the time put back exactly",
         [&] { return WriteBytes(a, "Targa=AB1CD\r\n") && SetModified(a, 1700000000, 250); }, true},
        {"a file renamed",
         [&] { return std::rename(b.fn_str(), (folder + "/b.tmp").fn_str()) == 0; }, true},
        {"a file removed", [&] { return wxRemoveFile(folder + "/b.tmp"); }, true},
        {"a sub-folder made", [&] { return wxMkdir(folder + "/sub"); }, true},
        {"the folder gone",
         [&] { return wxRmdir(folder + "/sub") && wxRemoveFile(a) && wxRmdir(folder); }, true},
        {"still gone", [] { return true; }, false},
        {"back and empty", [&] { return wxMkdir(folder); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A step that fails ends the test, since the later ones rely on its files.
        ASSERT_TRUE(step.change());
        EXPECT_EQ(step.changed, poll.Changed());
        // Nothing happens between the two calls, so the second is false only if the first kept the
        // listing it had just compared.
        EXPECT_FALSE(poll.Changed()) << "a change is reported once";
    }
}

TEST(FolderPoll, ResetTakesTheCurrentListing)
{
    TempDir dir;
    platform::FolderPoll poll(dir.Path());
    ASSERT_TRUE(WriteBytes(dir.File("new.ACC"), "x"));
    // The file came after the poll was built and would count as a change; Reset makes the listing
    // that holds it the new base, so its removal is the change seen below.
    poll.Reset();
    EXPECT_FALSE(poll.Changed());
    ASSERT_TRUE(wxRemoveFile(dir.File("new.ACC")));
    EXPECT_TRUE(poll.Changed());
}

TEST(RemoteFileSystem, NetworkAndFuseTypesOnly)
{
    // The type is unsigned because values such as 0xFF534D42 do not fit a signed 32-bit integer.
    const struct {
        const char* name;
        uint32_t type;
        bool remote;
    } types[] = {
        {"nfs", 0x6969, true},        {"smb", 0x517B, true},
        {"cifs", 0xFF534D42, true},   {"smb2", 0xFE534D42, true},
        {"fuse", 0x65735546, true},   {"ext2/3/4", 0xEF53, false},
        {"tmpfs", 0x01021994, false}, {"overlayfs", 0x794C7630, false},
        {"btrfs", 0x9123683E, false}, {"xfs", 0x58465342, false},
        {"proc", 0x9FA0, false},
    };
    for (const auto& t : types)
        EXPECT_EQ(t.remote, platform::IsRemoteFileSystemType(t.type)) << t.name;
}

TEST(RemoteFileSystem, CheckCanBeReplacedAndRestored)
{
    // The built-in check says no both for a local file system and for a folder that does not
    // exist.
    EXPECT_FALSE(platform::IsRemoteFileSystem("/proc"));
    EXPECT_FALSE(platform::IsRemoteFileSystem("/no/such/folder"));
    wxString asked;
    // The replacement says yes to any folder, so a yes for /proc can only come from it. It holds a
    // reference to asked and must be taken out before that variable goes.
    platform::SetRemoteFileSystemCheck([&asked](const wxString& folder) {
        asked = folder;
        return true;
    });
    EXPECT_TRUE(platform::IsRemoteFileSystem("/proc"));
    EXPECT_EQ("/proc", asked);
    // A null check brings the built-in one back, which the next line proves with /proc.
    platform::SetRemoteFileSystemCheck(nullptr);
    EXPECT_FALSE(platform::IsRemoteFileSystem("/proc"));
}
