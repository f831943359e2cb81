/*
 * Asks the kernel for this process's executable through the /proc/self/exe link and cuts the
 * folder from that path; when the link cannot be read, the folder becomes ".".
 */
#include "platform/executable.h"

#include <climits>
#include <unistd.h>
#include <wx/filename.h>

namespace platform {

wxString ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return wxString();
    // readlink writes no terminating zero, so the returned length must bound the text.
    return wxString(path, *wxConvFileName, static_cast<size_t>(n));
}

wxString ExecutableFolder()
{
    const wxString exe = ExecutablePath();
    return exe.empty() ? wxString(".") : wxFileName(exe).GetPath();
}

}  // namespace platform
