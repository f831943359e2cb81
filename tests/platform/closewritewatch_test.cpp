// The close-after-write watch when the kernel's event queue overflows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <vector>
#include <wx/evtloop.h>

#include "platform/closewritewatch.h"
#include "support/pump.h"
#include "support/test_support.h"

using testing_support::PumpUntil;
using testing_support::TempDir;

namespace {

// How many events inotify queues for one watcher before it drops the rest; 0 if unknown.
long QueuedEventsLimit()
{
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    long events = 0;
    return limit >> events ? events : 0;
}

// Opens the file for writing and closes it: one close-after-write event.
bool OpenAndClose(const wxString& path)
{
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

}  // namespace

// Writes the loop has not read yet pile up in the kernel; past its queue's limit they are
// dropped, and a file written then would go unseen. The watch says so with an empty name, so
// its user reads the folder again, and goes on naming the files written after that.
TEST(CloseWriteWatch, DroppedEventsAreReportedWithAnEmptyName)
{
    const long limit = QueuedEventsLimit();
    if (limit <= 0 || limit > 4 * 1024 * 1024)
        TAVO_CANNOT_RUN("inotify's queue limit is unreadable or too large to fill: " << limit);
    TempDir dir;
    wxConsoleEventLoop loop;  // these tests link no window library
    wxEventLoopActivator active(&loop);
    std::vector<wxString> reported;
    platform::CloseWriteWatch watch(
        dir.Path(), [&reported](const wxString& name) { reported.push_back(name); });
    ASSERT_TRUE(watch.IsOk());

    // Two files in turn: the kernel merges an event with the same one right before it.
    const wxString files[] = {dir.File("a.ACC"), dir.File("b.ACC")};
    for (long i = 0; i <= limit; ++i)
        ASSERT_TRUE(OpenAndClose(files[i % 2]));
    ASSERT_TRUE(OpenAndClose(dir.File("c.ACC")));  // dropped: the queue is full
    const auto dropped = [&] {
        return std::find(reported.begin(), reported.end(), wxString()) != reported.end();
    };
    EXPECT_TRUE(PumpUntil(loop, dropped)) << reported.size() << " files named, no overflow told";
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "c.ACC"), 0);

    // The watch goes on after the overflow.
    ASSERT_TRUE(OpenAndClose(dir.File("d.ACC")));
    EXPECT_TRUE(PumpUntil(loop, [&] { return !reported.empty() && reported.back() == "d.ACC"; }));
    EXPECT_EQ(std::count(reported.begin(), reported.end(), wxString()), 1);
}
