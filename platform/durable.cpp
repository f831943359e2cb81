#include "platform/durable.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool SyncFile(int fd)
{
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SyncFolder(const wxString& folder)
{
    const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot flush a folder says EINVAL: it offers nothing more to wait for.
    const bool synced = SyncFile(fd) || errno == EINVAL;
    close(fd);
    return synced;
}

}  // namespace platform
