#include "platform/casefiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filefn.h>

namespace platform {

namespace {

// True when the entry is a folder (following a link). The listing's own type spares a call to
// the system for nearly every entry: the framework's listing asks the system about each one.
bool IsFolder(const dirent& entry, const std::string& path)
{
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool TraverseFilesCaseBlind(const wxString& dir, const wxString& pattern, wxDirTraverser& sink)
{
    wxString folder = dir;
    while (folder.length() > 1 && folder.Last() == '/')
        folder.RemoveLast();
    const std::string native(folder.fn_str());
    DIR* listing = ::opendir(native.c_str());
    if (!listing)
        return false;
    const wxString upperPattern = pattern.Upper();
    const wxString prefix = folder == "/" ? folder : folder + "/";
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')  // hidden, and the folder itself and its parent
            continue;
        const wxString name(entry->d_name, *wxConvFileName);
        if (!wxMatchWild(upperPattern, name.Upper(), false))
            continue;
        if (IsFolder(*entry, native + "/" + entry->d_name))
            continue;
        if (sink.OnFile(prefix + name) == wxDIR_STOP)
            break;
    }
    ::closedir(listing);
    return true;
}

}  // namespace platform
