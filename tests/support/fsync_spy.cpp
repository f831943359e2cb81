/*
 * Replaces fsync for the test process and hands each call to the registered FsyncSpy, if there is
 * one. Intercept records the flush with the file contents at that moment, then either fails it
 * with the errno chosen by the FailWhen callback or calls the real function.
 */
#include "support/fsync_spy.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>

#include "support/test_support.h"

namespace {

std::atomic<testing_support::FsyncSpy*> g_spy{nullptr};

}  // namespace

// Stands in front of the C library's fsync for the whole process; without a spy it only passes
// the call on.
extern "C" int fsync(int fd)
{
    // RTLD_NEXT finds the definition after this one; calling fsync by name here would recurse.
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (testing_support::FsyncSpy* spy = g_spy.load())
        return spy->Intercept(fd, real);
    return real(fd);
}

namespace testing_support {

FsyncSpy::FsyncSpy(const wxString& watched) : m_watched(watched.utf8_string())
{
    g_spy = this;
}

FsyncSpy::~FsyncSpy()
{
    g_spy = nullptr;
}

void FsyncSpy::FailWhen(std::function<int(const Flush&)> error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error = std::move(error);
}

std::vector<Flush> FsyncSpy::Flushes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flushes;
}

int FsyncSpy::Intercept(int fd, int (*real)(int))
{
    Flush flush;
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    flush.path.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        flush.folder = S_ISDIR(st.st_mode);
        if (S_ISREG(st.st_mode))
            flush.bytes = ReadBytes(wxString::FromUTF8(flush.path));
    }
    const wxString watched = wxString::FromUTF8(m_watched);
    flush.watched = !m_watched.empty() && wxFileExists(watched) ? ReadBytes(watched) : "<none>";

    {
        // The callback runs with the mutex held, so it must not call Flushes, FailWhen or fsync,
        // which would lock it again.
        std::lock_guard<std::mutex> lock(m_mutex);
        flush.error = m_error ? m_error(flush) : 0;
        m_flushes.push_back(flush);
    }
    if (flush.error != 0) {
        // Set last, since the calls before it may change errno.
        errno = flush.error;
        return -1;
    }
    return real(fd);
}

std::string RealPath(const wxString& path)
{
    char resolved[PATH_MAX];
    return realpath(path.fn_str(), resolved) ? std::string(resolved) : path.utf8_string();
}

}  // namespace testing_support
