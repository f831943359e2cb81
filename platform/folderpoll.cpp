/*
 * Decides whether a folder lies on a network or FUSE mount, and detects changes there by comparing
 * directory listings. FolderPoll takes a listing when constructed; Changed reads a new one and
 * keeps it only if it differs, so one change is reported once. Reset replaces the kept listing
 * without reporting anything.
 */
#include "platform/folderpoll.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace platform {

namespace {

// The kernel's magic numbers (linux/magic.h; not every header version has all of them).
const uint32_t kNfs = 0x6969;
const uint32_t kSmb = 0x517B;
const uint32_t kCifs = 0xFF534D42;
const uint32_t kSmb2 = 0xFE534D42;
const uint32_t kFuse = 0x65735546;

std::function<bool(const wxString&)>& CheckOverride()
{
    static std::function<bool(const wxString&)> check;
    return check;
}

}  // namespace

bool IsRemoteFileSystemType(uint32_t type)
{
    return type == kNfs || type == kSmb || type == kCifs || type == kSmb2 || type == kFuse;
}

bool IsRemoteFileSystem(const wxString& folder)
{
    // An installed check replaces statfs entirely, so its answer is final even for a local folder.
    if (CheckOverride())
        return CheckOverride()(folder);
    struct statfs fs;
    if (statfs(folder.fn_str(), &fs) != 0)
        return false;
    return IsRemoteFileSystemType(static_cast<uint32_t>(fs.f_type));
}

void SetRemoteFileSystemCheck(std::function<bool(const wxString&)> check)
{
    CheckOverride() = std::move(check);
}

FolderPoll::Listing FolderPoll::Read(const wxString& folder)
{
    // readable stays false when the folder cannot be opened, which keeps a vanished folder
    // distinct from an empty one.
    Listing listing;
    DIR* dir = opendir(folder.fn_str());
    if (!dir)
        return listing;
    listing.readable = true;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Size -1 marks an entry that could not be examined; no real file has it, so the entry
        // becoming readable later counts as a change.
        Entry e{entry->d_name, -1, 0};
        struct stat st;
        // An entry that vanished meanwhile, or a dangling link, still counts by its name.
        if (fstatat(dirFd, entry->d_name, &st, 0) == 0) {
            e.size = st.st_size;
            e.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        listing.entries.push_back(std::move(e));
    }
    closedir(dir);
    // readdir promises no order; without sorting, the same files in another order would compare as
    // a change.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return listing;
}

FolderPoll::FolderPoll(const wxString& folder) : m_folder(folder), m_last(Read(folder)) {}

bool FolderPoll::Changed()
{
    Listing now = Read(m_folder);
    if (now == m_last)
        return false;
    m_last = std::move(now);
    return true;
}

void FolderPoll::Reset()
{
    m_last = Read(m_folder);
}

}  // namespace platform
