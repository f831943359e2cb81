#pragma once
// Sees every fsync of the test process on its way to the C library, and makes chosen ones fail:
// the durable write's flushes, checked for their order and for what a failing disk does to them.
// The interception lives in fsync_spy.cpp: a test executable that uses this lists it among its
// sources (no other may, or fsync would be defined twice).

#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <wx/string.h>

namespace testing_support {

// One flush: what it was for and what stood on the disk at that moment.
struct Flush {
    std::string path;     // the descriptor's path
    bool folder = false;  // a folder's entries, not a file's bytes
    std::string bytes;    // a file's bytes as the flush saw them
    std::string watched;  // what the watched file held then; "<none>" while it is missing
    int error = 0;        // the errno it failed with; 0 when it went to the disk
};

// Records the flushes while it exists (one at a time).
class FsyncSpy {
public:
    explicit FsyncSpy(const wxString& watched = wxString());
    ~FsyncSpy();
    FsyncSpy(const FsyncSpy&) = delete;
    FsyncSpy& operator=(const FsyncSpy&) = delete;

    // From now on a flush for which `error` gives a number fails with it as errno, without
    // reaching the disk; 0 lets it through.
    void FailWhen(std::function<int(const Flush&)> error);

    std::vector<Flush> Flushes() const;

    // Called by the interception only.
    int Intercept(int fd, int (*real)(int));

private:
    std::string m_watched;
    std::function<int(const Flush&)> m_error;
    std::vector<Flush> m_flushes;
    mutable std::mutex m_mutex;
};

// The path with its links resolved, as a descriptor's path reads (the path itself when missing).
std::string RealPath(const wxString& path);

}  // namespace testing_support
