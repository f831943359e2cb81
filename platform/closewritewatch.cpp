/*
 * Has the kernel report files closed after writing in one folder and passes each name to a
 * callback. The constructor opens a non-blocking inotify descriptor, adds the folder and registers
 * a handler for it with the event loop. Each wake-up then reads a batch of records and walks
 * through it. If the descriptor or the watch cannot be set up, no source exists and IsOk is false.
 */
#include "platform/closewritewatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

namespace platform {

class CloseWriteWatch::Reader : public wxEventLoopSourceHandler {
public:
    Reader(int fd, std::function<void(const wxString&)> closed)
        : m_fd(fd), m_closed(std::move(closed))
    {
    }

    void OnReadWaiting() override
    {
        // One read per wake-up: what is left wakes the loop again, so a long burst of writes
        // cannot hold it here.
        alignas(inotify_event) char buffer[64 * 1024];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            return;  // EAGAIN: another wake-up read it first
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A record is a 16-byte header plus len bytes of padded name, so a len of 16 moves on
            // by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW)
                m_closed(wxString());
            else if ((event->mask & IN_CLOSE_WRITE) && event->len > 0)
                m_closed(wxString(event->name, wxConvFile));
        }
    }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    int m_fd;
    std::function<void(const wxString&)> m_closed;
};

CloseWriteWatch::CloseWriteWatch(const wxString& folder,
                                 std::function<void(const wxString&)> closed)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    if (inotify_add_watch(m_fd, folder.fn_str(), IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_reader = std::make_unique<Reader>(m_fd, std::move(closed));
    m_source = wxEventLoopBase::AddSourceForFD(m_fd, m_reader.get(), wxEVENT_SOURCE_INPUT);
}

CloseWriteWatch::~CloseWriteWatch()
{
    // The source goes first because it still refers to the reader and the descriptor; m_reader is
    // freed after this body.
    delete m_source;  // taken out of the event loops
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace platform
