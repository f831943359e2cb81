#pragma once
// inotify sees only the changes made through this machine's kernel: on NFS, CIFS/SMB and FUSE
// mounts other machines' writes raise no event. There the watcher also compares the folder's
// listing from time to time; this is that comparison.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <wx/string.h>

namespace platform {

// True for the file system types (statfs f_type) on which inotify misses other machines'
// changes: NFS, SMB, CIFS, SMB2 and FUSE.
bool IsRemoteFileSystemType(uint32_t type);

// True when the folder lies on such a file system; false when it cannot be examined.
bool IsRemoteFileSystem(const wxString& folder);

// Replaces the file-system check (tests put a folder "on a share"); an empty function restores
// the statfs check.
void SetRemoteFileSystemCheck(std::function<bool(const wxString&)> check);

// The folder's listing at the top level: each entry's name, size and modification time.
class FolderPoll {
public:
    // Takes the first listing.
    explicit FolderPoll(const wxString& folder);

    // Reads the listing again; true when it differs from the last one read (an entry added,
    // removed, renamed, resized or modified, or the folder becoming unreadable or readable).
    bool Changed();
    // Takes the current listing as the one to compare with, after a re-list for another reason.
    void Reset();

private:
    struct Entry {
        std::string name;
        int64_t size;
        int64_t modifiedNs;
        bool operator==(const Entry& other) const
        {
            return name == other.name && size == other.size && modifiedNs == other.modifiedNs;
        }
    };
    struct Listing {
        bool readable = false;
        std::vector<Entry> entries;  // sorted by name
        bool operator==(const Listing& other) const
        {
            return readable == other.readable && entries == other.entries;
        }
    };
    static Listing Read(const wxString& folder);

    wxString m_folder;
    Listing m_last;
};

}  // namespace platform
