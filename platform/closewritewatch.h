#pragma once
// The framework's directory watcher reports files created, deleted and moved, but not a file
// written in place: inotify's "closed after writing", which it leaves out, is asked for here.

#include <functional>
#include <memory>
#include <wx/string.h>

class wxEventLoopSource;

namespace platform {

// Files closed after writing at the top level of one folder, while the object lives.
class CloseWriteWatch {
public:
    // closed(name) runs in the event loop (any loop that runs, a modal one too) for every file
    // of the folder closed after writing; with an empty name when the kernel dropped events.
    CloseWriteWatch(const wxString& folder, std::function<void(const wxString&)> closed);
    ~CloseWriteWatch();
    CloseWriteWatch(const CloseWriteWatch&) = delete;
    CloseWriteWatch& operator=(const CloseWriteWatch&) = delete;

    // False when the folder could not be watched (missing, unreadable, not a folder).
    bool IsOk() const { return m_source != nullptr; }

private:
    class Reader;
    int m_fd = -1;
    std::unique_ptr<Reader> m_reader;
    wxEventLoopSource* m_source = nullptr;
};

}  // namespace platform
