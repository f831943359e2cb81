#pragma once
// A file that must survive a power cut once the program has said it is written: its bytes are
// flushed to the disk before it is renamed into place, and the folder's entry after the rename.
// (Windows gives this with a write-through move; here it is fsync on the file and the folder.)

#include <wx/string.h>

namespace platform {

// Flushes what was written through the open descriptor down to the disk; false on failure.
bool SyncFile(int fd);

// Flushes the entries of a folder (a file just renamed or created in it); false on failure.
bool SyncFolder(const wxString& folder);

}  // namespace platform
