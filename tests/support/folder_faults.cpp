// The C library's calls that make, fill, move or remove files, intercepted for the whole test
// process: without a FolderFault they only pass the call on. The framework's file functions
// reach them through the dynamic linker, the program's own code directly.

// The plain names are defined here: the large-file redirections of the headers would turn open
// into open64 and define that one twice.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include "support/folder_faults.h"

using testing_support::FolderState;

namespace {

std::atomic<bool> g_armed{false};
char g_folder[PATH_MAX];  // resolved, without a final slash; set only while disarmed
FolderState g_state = FolderState::Full;
size_t g_room = 0;
std::atomic<size_t> g_written{0};
std::atomic<int> g_refused{0};

template <class F>
F Real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Refuse(int error)
{
    ++g_refused;
    errno = error;
    return -1;
}

// What an open descriptor leads to; empty when that cannot be read.
std::string DescriptorPath(int fd)
{
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The path as an absolute one, its folder's links resolved (the entry itself may not exist).
std::string Resolved(int dirfd, const char* path)
{
    std::string full = path;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        const std::string base = dirfd != AT_FDCWD         ? DescriptorPath(dirfd)
                                 : getcwd(cwd, sizeof cwd) ? std::string(cwd)
                                                           : std::string();
        if (base.empty())
            return path;
        full = base + "/" + path;
    }
    const size_t slash = full.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : full.substr(0, slash);
    char resolved[PATH_MAX];
    if (!realpath(parent.c_str(), resolved))
        return full;
    return std::string(resolved) + full.substr(slash);
}

bool InsideFolder(const std::string& path)
{
    const size_t n = std::strlen(g_folder);
    return path.size() > n + 1 && path.compare(0, n, g_folder) == 0 && path[n] == '/';
}

bool Inside(int dirfd, const char* path)
{
    return g_armed && path && InsideFolder(Resolved(dirfd, path));
}

bool DescriptorInside(int fd)
{
    return InsideFolder(DescriptorPath(fd));
}

// What making or changing an entry in the folder fails with (0: it goes through).
int ChangeError()
{
    switch (g_state) {
    case FolderState::ReadOnly:
        return EROFS;
    case FolderState::Unwritable:
        return EACCES;
    case FolderState::Full:
    case FolderState::OtherFileSystem:
        break;
    }
    return 0;
}

int OpenError(int dirfd, const char* path, int flags)
{
    if (!Inside(dirfd, path))
        return 0;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC));
    if (g_state == FolderState::ReadOnly)
        return writes ? EROFS : 0;
    if (g_state == FolderState::Unwritable && (flags & O_CREAT)) {
        // A file already there keeps its own mode; only a new entry needs the folder's.
        struct stat st {};
        return lstat(Resolved(dirfd, path).c_str(), &st) == 0 ? 0 : EACCES;
    }
    return 0;
}

int RenameError(int fromDir, const char* from, int toDir, const char* to)
{
    const bool a = Inside(fromDir, from), b = Inside(toDir, to);
    if (!a && !b)
        return 0;
    if (a != b && g_state != FolderState::Unwritable)
        return EXDEV;  // the kernel says so before it looks at the file system's state
    return ChangeError();
}

int RemoveError(int dirfd, const char* path)
{
    return Inside(dirfd, path) ? ChangeError() : 0;
}

// The bytes of a write into the full folder that still fit; 0 when none do.
size_t Fits(size_t wanted)
{
    const size_t used = g_written.load();
    const size_t left = g_room > used ? g_room - used : 0;
    return wanted < left ? wanted : left;
}

bool Filling(int fd, size_t bytes)
{
    return g_armed && bytes > 0 && g_state == FolderState::Full && DescriptorInside(fd);
}

bool TakesMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// Every name of open comes here (on this platform they all open the same way).
int Open(int dirfd, const char* path, int flags, mode_t mode)
{
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    if (const int error = OpenError(dirfd, path, flags))
        return Refuse(error);
    return real(dirfd, path, flags, mode);
}

int MakeTemporary(char* pattern, int flags)
{
    static const auto real = Real<int (*)(char*, int)>("mkostemp");
    if (const int error = OpenError(AT_FDCWD, pattern, O_CREAT | O_EXCL | O_RDWR))
        return Refuse(error);
    return real(pattern, flags);
}

int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static const auto real =
        Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (const int error = RenameError(fromDir, from, toDir, to))
        return Refuse(error);
    return real(fromDir, from, toDir, to, flags);
}

int Unlink(int dirfd, const char* path, int flags)
{
    static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    if (const int error = RemoveError(dirfd, path))
        return Refuse(error);
    return real(dirfd, path, flags);
}

}  // namespace

// The mode of an open that may create the file, read after the argument `last`.
#define TAVO_OPEN_MODE(last, flags)  \
    mode_t mode = 0;                 \
    if (TakesMode(flags)) {          \
        va_list args;                \
        va_start(args, last);        \
        mode = va_arg(args, mode_t); \
        va_end(args);                \
    }

extern "C" {

int open(const char* path, int flags, ...)
{
    TAVO_OPEN_MODE(flags, flags);
    return Open(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    TAVO_OPEN_MODE(flags, flags);
    return Open(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    TAVO_OPEN_MODE(flags, flags);
    return Open(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    TAVO_OPEN_MODE(flags, flags);
    return Open(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    return Open(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode)
{
    return Open(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int mkstemp(char* pattern)
{
    return MakeTemporary(pattern, 0);
}
int mkstemp64(char* pattern)
{
    return MakeTemporary(pattern, 0);
}
int mkostemp(char* pattern, int flags)
{
    return MakeTemporary(pattern, flags);
}
int mkostemp64(char* pattern, int flags)
{
    return MakeTemporary(pattern, flags);
}

int mkdir(const char* path, mode_t mode)
{
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    if (const int error = Inside(AT_FDCWD, path) ? ChangeError() : 0)
        return Refuse(error);
    return real(path, mode);
}

ssize_t write(int fd, const void* bytes, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (!Filling(fd, count))
        return real(fd, bytes, count);
    const size_t fits = Fits(count);
    if (fits == 0)
        return Refuse(ENOSPC);
    if (fits < count)
        ++g_refused;  // cut short: the full disk shows as a short write first
    const ssize_t written = real(fd, bytes, fits);
    if (written > 0)
        g_written += static_cast<size_t>(written);
    return written;
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += parts[i].iov_len;
    if (!Filling(fd, total))
        return real(fd, parts, count);
    // Part by part, as far as the room goes.
    ssize_t done = 0;
    for (int i = 0; i < count; ++i) {
        if (parts[i].iov_len == 0)
            continue;
        const ssize_t n = write(fd, parts[i].iov_base, parts[i].iov_len);
        if (n < 0)
            return done > 0 ? done : n;
        done += n;
        if (static_cast<size_t>(n) < parts[i].iov_len)
            break;
    }
    return done;
}

int rename(const char* from, const char* to)
{
    return Rename(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return Rename(fromDir, from, toDir, to, 0);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return Rename(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    return Unlink(AT_FDCWD, path, 0);
}
int unlinkat(int dirfd, const char* path, int flags)
{
    return Unlink(dirfd, path, flags);
}
int rmdir(const char* path)
{
    return Unlink(AT_FDCWD, path, AT_REMOVEDIR);
}

int remove(const char* path)
{
    struct stat st {};
    const bool folder = lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
    return Unlink(AT_FDCWD, path, folder ? AT_REMOVEDIR : 0);
}

}  // extern "C"

namespace testing_support {

FolderFault::FolderFault(const wxString& folder, FolderState state, size_t room)
{
    g_armed = false;
    char resolved[PATH_MAX];
    if (!realpath(folder.fn_str(), resolved))
        std::snprintf(resolved, sizeof resolved, "%s", static_cast<const char*>(folder.fn_str()));
    std::snprintf(g_folder, sizeof g_folder, "%s", resolved);
    g_state = state;
    g_room = room;
    g_written = 0;
    g_refused = 0;
    g_armed = true;
}

FolderFault::~FolderFault()
{
    g_armed = false;
}

int FolderFault::Refused() const
{
    return g_refused;
}

}  // namespace testing_support
