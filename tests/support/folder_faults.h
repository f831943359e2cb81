#pragma once
// Makes one folder, for the whole test process, behave like a file system that cannot take a
// file: full, mounted read-only, closed to this user, or simply another file system. No mount and
// no file permission is involved (root ignores permissions), so a case runs the same for any user
// in any container. The calls that make, fill, move or remove files are intercepted in
// folder_faults.cpp: a test executable that uses this lists it among its sources.

#include <wx/string.h>

namespace testing_support {

enum class FolderState {
    // A file system of its own with no room left: files are made, but a write there stops at the
    // room given and then fails with ENOSPC.
    Full,
    // A file system of its own mounted read-only: making, opening for writing, renaming and
    // removing there fail with EROFS.
    ReadOnly,
    // A folder of the same file system that this user may not write in: making a file, renaming
    // into, out of or inside it and removing there fail with EACCES; a file already there may
    // still be written.
    Unwritable,
    // A sound file system of its own.
    OtherFileSystem,
};

// While it exists (one at a time), the folder behaves as its state says. Every state but
// Unwritable is a file system of its own: a rename across the folder's border fails with EXDEV.
// Paths inside the folder's subfolders count as inside it.
class FolderFault {
public:
    FolderFault(const wxString& folder, FolderState state, size_t room = 0);
    ~FolderFault();
    FolderFault(const FolderFault&) = delete;
    FolderFault& operator=(const FolderFault&) = delete;

    // Calls that were failed or cut short so far, so a case can tell that its fault was met.
    int Refused() const;
};

}  // namespace testing_support
